// SPDX-License-Identifier: GPL-2.0-or-later
// Records of sets: made from a set just read, or read from a manifest or a DAT file.
#include "set_record.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dat_reader.h"
#include "fat/shown_name.h"
#include "manifest.h"
#include "messages/messages.h"
#include "pc/media/beneath.h"
#include "tool_error.h"
#include "utf8.h"

namespace qdiskset {
namespace fs = std::filesystem;

namespace {

// Larger than any manifest or DAT of a real archive; a bound on what is held in memory.
constexpr std::size_t kMaxRecordFileBytes = std::size_t{1} << 30;

// Trailing slashes go first, so "archive/set/" and "archive/set" give the same last name. A path
// of slashes alone, like an empty one, gives an empty string.
std::string trimmed(const std::string& path) {
  std::size_t end = path.find_last_not_of('/');
  return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

std::string read_bounded(const std::string& path) {
  pc::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
  if (!fd) throw ToolError(msg::trf("%s: cannot be opened (%s)", {path, std::strerror(errno)}));
  std::string text;
  char buf[65536];
  // A read of 0 bytes is the end of the file. A read interrupted by a signal is simply tried
  // again, since continue goes back to the loop's condition.
  for (ssize_t n; (n = ::read(fd.get(), buf, sizeof buf)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw ToolError(msg::trf("%s: read error (%s)", {path, std::strerror(errno)}));
    // Checked before the append, so text never grows past the bound; exactly 1 GiB still passes.
    if (text.size() + static_cast<std::size_t>(n) > kMaxRecordFileBytes)
      throw ToolError(
          msg::trf("%s: larger than 1 GiB; no manifest or DAT file is that large", {path}));
    text.append(buf, static_cast<std::size_t>(n));
  }
  return text;
}

}  // namespace

std::string host_text(const std::string& bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t n = utf8_length(bytes, i);
    auto c = static_cast<unsigned char>(bytes[i]);
    // An invalid byte (n is 0) is escaped alone and the scan resumes at the next byte. Three-byte
    // sequences end at FFFF, so the last test picks out FFFE and FFFF: valid UTF-8, but characters
    // XML does not allow. FFFE comes out as \xEF\xBF\xBE.
    if (n == 0 || c < 0x20 || c == 0x7F ||
        (n == 3 && utf8_code_point(std::string_view(bytes).substr(i, 3)) >= 0xFFFE)) {
      char hex[8];
      for (std::size_t k = 0; k < (n ? n : 1); ++k) {
        // Without the cast, a byte from 80h up could be sign-extended where char is signed and
        // print more than two digits.
        std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(bytes[i + k]));
        out += hex;
      }
      i += n ? n : 1;
      continue;
    }
    out.append(bytes, i, n);
    i += n;
  }
  return out;
}

std::string last_name(const std::string& path) {
  std::string p = trimmed(path);
  std::string name =
      p.substr(p.find_last_of('/') == std::string::npos ? 0 : p.find_last_of('/') + 1);
  // "." and ".." say where a folder lies, not what it is called, so they count as no name.
  return name == "." || name == ".." ? std::string() : host_text(name);
}

// Cuts at the last slash and lets last_name trim what is left: "archive//disk1" gives "archive",
// while "disk1" and "/disk1" give an empty string.
std::string folder_name_of(const std::string& path) {
  std::string p = trimmed(path);
  std::size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? std::string() : last_name(p.substr(0, slash));
}

std::string set_folder_name(const fs::path& folder) {
  std::error_code ec;
  // Made absolute and normalized so that "." or "set/.." still yields a real name. This works on
  // the text of the path alone: symbolic links are not followed.
  fs::path p = fs::absolute(folder, ec).lexically_normal();
  std::string name = last_name(p.string());
  // The root folder has no last name, so its whole path "/" stands in.
  return name.empty() ? host_text(p.string()) : name;
}

SetRecord record_of(const SetReport& report, const std::string& name) {
  SetRecord r;
  r.name = name;
  r.error = report.error;
  r.has_image_contents = true;
  for (const DiskReport& d : report.disks) {
    std::string disk = last_name(d.path);
    // Only an image has bytes of its own to record; a folder disk appears just through its files.
    if (d.image) r.files.push_back({disk, d.image_bytes, d.image_digests});
    for (const FileReport& f : d.files)
      r.files.push_back({disk + "/" + (d.image ? fat::shown(f.name) : host_text(f.host)), f.size,
                         f.digests, d.image});
  }
  for (const FileReport& f : report.installed)
    r.installed.push_back({fat::shown(f.name), f.size, f.digests});
  return r;
}

Records read_records(const std::string& path) {
  Records records;
  records.path = path;
  std::string text = read_bounded(path);
  // compare returns 0 on a match, so the search starts at 3 behind a byte order mark and at 0
  // otherwise. The mark is passed over for this look only: the readers get the whole text.
  std::size_t first = text.find_first_not_of(" \t\r\n", text.compare(0, 3, "\xEF\xBB\xBF") ? 0 : 3);
  // The first character that is not white space decides the format, whatever the file is called.
  // An empty or blank file has none and ends in the error below.
  if (first != std::string::npos && text[first] == '{') {
    records.kind = "manifest";
    read_manifest(text, &records);
  } else if (first != std::string::npos && text[first] == '<') {
    records.kind = "DAT";
    read_dat(text, &records);
  } else {
    throw ToolError(msg::trf(
        "%s: neither a manifest (what verify --json writes) nor a Logiqx XML DAT", {path}));
  }
  return records;
}

}  // namespace qdiskset
