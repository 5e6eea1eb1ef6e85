// SPDX-License-Identifier: GPL-2.0-or-later
// libarchive from memory, in two passes: the first reads only the entries' headers (for zip
// and 7z, the archive's own directory), the second unpacks what the first allowed.
#include "images/archive_reader.h"

#include <archive.h>
#include <archive_entry.h>

#include <set>

#include "fat/dos_name.h"
#include "images/fresh_pages.h"
#include "images/set_limits.h"
#include "messages/messages.h"

namespace images {
namespace {

// Turns an archive held in memory into a list of named files, or into one error phrase. A first
// walk over the headers checks every name, type and size and notes the expected sizes; nothing is
// unpacked until that walk has passed the whole archive. A second walk, on a new Reader, fills
// each member's data and holds it to the noted size. The passes are tied together by order alone:
// the nth regular entry of the second is the nth member found by the first. Reader owns the
// libarchive handle, so each early return frees it.
struct Reader {
  archive* a = archive_read_new();
  ~Reader() { archive_read_free(a); }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  Reader() = default;
};

// Only the formats and the compressions built into libarchive: none that runs a program.
bool open(Reader& r, const std::vector<std::uint8_t>& archive) {
  if (!r.a) return false;
  // The seekable zip reader goes by the central directory at the archive's end, which records
  // sizes even where a local header leaves them out.
  archive_read_support_format_zip_seekable(r.a);
  archive_read_support_format_7zip(r.a);
  archive_read_support_format_tar(r.a);
  archive_read_support_filter_gzip(r.a);
  archive_read_support_filter_bzip2(r.a);
  archive_read_support_filter_xz(r.a);
  archive_read_support_filter_lzma(r.a);
  archive_read_support_filter_zstd(r.a);
  // Formats and filters have to be registered before this call. libarchive reads from the caller's
  // memory without copying it, so the vector must outlive the Reader.
  return archive_read_open_memory(r.a, archive.data(), archive.size()) == ARCHIVE_OK;
}

// libarchive's own words, on one line (some of its messages end in a line break).
std::string why(archive* a, const std::string& fallback) {
  const char* text = archive_error_string(a);
  if (!text) return fallback;
  std::string said;
  // The cast matters where char is signed: a UTF-8 byte would otherwise be negative, count as
  // below 0x20 and turn into a space.
  for (const char* c = text; *c; ++c) said += static_cast<unsigned char>(*c) < 0x20 ? ' ' : *c;
  while (!said.empty() && said.back() == ' ') said.pop_back();
  return fallback + " (" + said + ")";
}

// A name as an error shows it: on one line, whatever bytes it holds.
std::string printable(const std::string& name) {
  std::string out;
  for (char c : name) out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
  return out;
}

// Folders and file name; empty parts and *error when the name could leave the disk.
std::vector<std::string> name_parts(const std::string& name, std::string* error) {
  std::vector<std::string> parts;
  if (name.empty()) {
    *error = msg::tr("an entry without a name");
    return {};
  }
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f) {
      *error = msg::trf("%s: control characters in a name", {printable(name)});
      return {};
    }
  // Backslashes become slashes before the checks below, so "\A" counts as absolute and "A\..\B" is
  // caught like "A/../B". Errors still show the name as stored.
  std::string path = name;
  for (char& c : path)
    if (c == '\\') c = '/';
  // The second test catches drive letters, as in "C:\A" or "C:A". path[0] exists because an empty
  // name was refused above.
  if (path[0] == '/' || (path.size() > 1 && path[1] == ':')) {
    *error = msg::trf("%s: an absolute name", {printable(name)});
    return {};
  }
  std::size_t start = 0;
  for (;;) {
    std::size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? slash : slash - start);
    // A slash at the very end still counts as last, so "DISK1/" passes and yields one part, while
    // "A//B" fails on the empty part between its slashes.
    bool last = slash == std::string::npos || slash + 1 == path.size();
    if (part == "..") {
      *error = msg::trf("%s: a name with \"..\" in it", {printable(name)});
      return {};
    }
    if (part.empty() && !last) {
      *error = msg::trf("%s: an empty folder name", {printable(name)});
      return {};
    }
    // Parts that are "." drop out: "./A/./B" gives A and B.
    if (!part.empty() && part != ".") parts.push_back(part);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return parts;
}

// The key for finding duplicates. The slash after each part keeps {"AB", "C"} ("AB/C/") apart from
// {"A", "BC"} ("A/BC/").
std::string joined_upper(const std::vector<std::string>& parts) {
  std::string key;
  for (const auto& p : parts) key += fat::ascii_upper(p) + "/";
  return key;
}

}  // namespace

bool read_archive(const std::vector<std::uint8_t>& bytes, std::vector<Member>* members,
                  std::string* error) {
  // The caller's list is emptied here and filled only after the second pass succeeds, so a refused
  // archive leaves it empty.
  members->clear();
  std::vector<Member> found;
  std::vector<std::size_t> sizes;
  {
    // This reader lives only for the first pass. It moves forward through the entries, so
    // unpacking starts over with another one.
    Reader r;
    if (!open(r, bytes)) {
      *error = why(r.a, msg::tr("not an archive that can be read"));
      return false;
    }
    std::uint64_t entries = 0, total = 0;
    std::set<std::string> seen;
    archive_entry* e = nullptr;
    for (;;) {
      int status = archive_read_next_header(r.a, &e);
      if (status == ARCHIVE_EOF) break;
      // Warnings are let through; only statuses worse than ARCHIVE_WARN count as damage. The
      // second pass draws the same line.
      if (status < ARCHIVE_WARN) {
        *error = why(r.a, msg::tr("a damaged archive"));
        return false;
      }
      if (++entries > kMaxEntries) {
        *error = msg::trf("more than %s entries; a set of floppies has fewer",
                          {std::to_string(kMaxEntries)});
        return false;
      }
      // The UTF-8 form is null when the name cannot be converted; the raw bytes then serve, and if
      // they are missing too, the empty name is refused by name_parts.
      const char* raw_name = archive_entry_pathname_utf8(e);
      if (!raw_name) raw_name = archive_entry_pathname(e);
      std::string name = raw_name ? raw_name : "";
      std::vector<std::string> parts = name_parts(name, error);
      if (parts.empty()) {
        if (error->empty()) *error = msg::trf("%s: an entry without a name", {printable(name)});
        return false;
      }
      // Tested before the file type, since a hard link can present itself as a regular file.
      if (archive_entry_hardlink(e) || archive_entry_symlink(e)) {
        *error = msg::trf("%s: a link", {printable(name)});
        return false;
      }
      if (archive_entry_is_encrypted(e)) {
        *error = msg::trf("%s: encrypted", {printable(name)});
        return false;
      }
      auto type = archive_entry_filetype(e);
      // Folders count towards kMaxEntries and have their names checked, but they make no member
      // and never enter the duplicate check.
      if (type == AE_IFDIR) continue;
      if (type != AE_IFREG) {
        *error = msg::trf("%s: neither a file nor a folder", {printable(name)});
        return false;
      }
      if (!archive_entry_size_is_set(e)) {
        *error = msg::trf("%s: its size is not recorded", {printable(name)});
        return false;
      }
      auto size = static_cast<std::uint64_t>(archive_entry_size(e));
      if (archive_entry_size(e) < 0 || size > kMaxEntryBytes) {
        *error = msg::trf("%s: %s bytes, larger than a floppy could hold",
                          {printable(name), std::to_string(archive_entry_size(e))});
        return false;
      }
      total += size;
      if (total > kMaxTotalBytes) {
        *error = msg::trf("more than %s MB when unpacked", {std::to_string(kMaxTotalBytes >> 20)});
        return false;
      }
      // Compares the cleaned parts, not the stored name, so "./A" and "A" collide. It has to run
      // before parts is moved into the member below.
      if (!seen.insert(joined_upper(parts)).second) {
        *error = msg::trf("%s: twice in the archive", {printable(name)});
        return false;
      }
      Member m;
      m.name = name;
      m.parts = std::move(parts);
      m.modified = static_cast<long long>(archive_entry_mtime(e));
      found.push_back(std::move(m));
      sizes.push_back(static_cast<std::size_t>(size));
    }
  }
  // The same entries again, now unpacked, none past the size its header gave.
  Reader r;
  if (!open(r, bytes)) {
    *error = why(r.a, msg::tr("not an archive that can be read"));
    return false;
  }
  // Indexes found and sizes together. The first pass refused everything but folders and regular
  // files, so skipping what is not regular keeps both passes in step.
  std::size_t next = 0;
  archive_entry* e = nullptr;
  while (next < found.size()) {
    int status = archive_read_next_header(r.a, &e);
    if (status < ARCHIVE_WARN || status == ARCHIVE_EOF) {
      *error = why(r.a, msg::tr("a damaged archive"));
      return false;
    }
    if (archive_entry_filetype(e) != AE_IFREG) continue;
    std::size_t expected = sizes[next];
    Member& m = found[next++];
    // Straight into the member's own buffer, its pages mapped beforehand.
    m.data = fresh_bytes(expected);
    std::size_t got = 0;
    for (;;) {
      // A byte asked for past the header's size shows whether there are more.
      std::uint8_t extra = 0;
      // For an empty member, expected is 0 and the first read already goes to extra, so no pointer
      // into the empty buffer is used.
      std::uint8_t* to = got < expected ? m.data.data() + got : &extra;
      // libarchive may hand over fewer bytes than asked for, hence the loop; 0 marks the entry's
      // end.
      la_ssize_t n = archive_read_data(r.a, to, got < expected ? expected - got : 1);
      if (n < 0) {
        *error = why(r.a, printable(m.name) + ": damaged");
        return false;
      }
      if (n == 0) break;
      if (got == expected) {
        *error = msg::trf("%s: more bytes than its header says (a zip bomb?)", {printable(m.name)});
        return false;
      }
      got += static_cast<std::size_t>(n);
    }
    // The data ended before the size in the header was reached, so the buffer's tail was never
    // filled.
    if (got != expected) {
      *error = msg::trf("%s: cut short", {printable(m.name)});
      return false;
    }
  }
  *members = std::move(found);
  return true;
}

}  // namespace images
