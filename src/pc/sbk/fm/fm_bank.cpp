// SPDX-License-Identifier: GPL-2.0-or-later
// Telling the bank formats apart, reading a bank file from the host, and the shipped bank.
#include "pc/sbk/fm/fm_bank.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "messages/messages.h"
#include "pc/sbk/fm/bank_formats.h"
#include "pc/sbk/fm/default_bank.h"
#include "pc/sbk/fm/drum_overlay.h"

namespace pc::sbk {
namespace {

// Far above any bank (a WOPL of every GS and XG set is about 1 MB); a WAD is not read whole.
constexpr std::uint64_t kMaxBankBytes = 16u << 20;
constexpr std::uint32_t kMaxLumpBytes = 1u << 20;
constexpr const char* kGenmidiLump = "GENMIDI";

bool read_lump(std::uint64_t offset, std::uint32_t size, const ReadAt& read, FmBank* bank,
               std::string* error) {
  // Checked before the buffer is allocated, because the size comes from the WAD's directory and
  // could ask for far more memory than a bank needs.
  if (size > kMaxLumpBytes) {
    if (error) *error = msg::trf("the GENMIDI lump is %s bytes long", {std::to_string(size)});
    return false;
  }
  std::vector<std::uint8_t> lump(size);
  // An empty lump skips the read and goes on to read_genmidi with size 0, which decides what to
  // make of it.
  if (size > 0 && !read(offset, size, lump.data())) {
    if (error) *error = msg::tr("the GENMIDI lump cannot be read");
    return false;
  }
  return read_genmidi(lump.data(), lump.size(), bank, error);
}

// Every bank gets our drums on the General MIDI keys it leaves silent.
bool with_drums(bool read, FmBank* bank) {
  // Only a bank that was read successfully is filled; the result passes through unchanged, so
  // callers can wrap a reader's call in this one.
  if (read) fill_silent_drums(bank);
  return read;
}

bool read_any_bank(const std::uint8_t* data, std::size_t size, FmBank* bank, std::string* error) {
  // Each size test comes before its memcmp, so data shorter than a magic is never compared past
  // its end.
  if (size >= sizeof kGenmidiMagic && std::memcmp(data, kGenmidiMagic, sizeof kGenmidiMagic) == 0)
    return read_genmidi(data, size, bank, error);
  if (size >= sizeof kWoplMagic && std::memcmp(data, kWoplMagic, sizeof kWoplMagic) == 0)
    return read_wopl(data, size, bank, error);
  if (is_wad(data, size)) {
    ReadAt read = [&](std::uint64_t offset, std::size_t n, std::uint8_t* out) {
      // Subtracting avoids the overflow that offset + n could have: with size 100, offset 90 and n
      // 20, only 10 bytes remain and the read is refused.
      if (offset > size || size - offset < n) return false;
      std::memcpy(out, data + offset, n);
      return true;
    };
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
    return find_wad_lump(data, size, read, kGenmidiLump, &offset, &length, error) &&
           read_lump(offset, length, read, bank, error);
  }
  if (error) *error = msg::tr("not an FM bank (GENMIDI, .op2, WAD or WOPL)");
  return false;
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

bool read_fm_bank(const std::uint8_t* data, std::size_t size, FmBank* bank, std::string* error) {
  return with_drums(read_any_bank(data, size, bank, error), bank);
}

bool load_fm_bank_file(const std::string& path, FmBank* bank, std::string* error) {
  // Puts the path before the reason and returns false, so each failing step can leave with a
  // single return.
  auto fail = [&](const std::string& why) {
    if (error) *error = path + ": " + why;
    return false;
  };
  // Opened without waiting, so a named pipe or a device is refused instead of blocking.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(msg::tr("is not a regular file"));
  }
  // From here the stream owns the descriptor, and FileCloser closes both on every return; only
  // when fdopen fails must fd be closed by hand.
  std::unique_ptr<std::FILE, FileCloser> file(::fdopen(fd, "rb"));
  if (!file) {
    ::close(fd);
    return fail(std::strerror(errno));
  }
  std::FILE* f = file.get();
  if (std::fseek(f, 0, SEEK_END) != 0) return fail(msg::tr("cannot be read (not a file)"));
  long end = std::ftell(f);
  if (end < 0) return fail(msg::tr("cannot be read (not a file)"));
  auto file_size = static_cast<std::uint64_t>(end);
  ReadAt read = [&](std::uint64_t offset, std::size_t n, std::uint8_t* out) {
    return offset <= file_size && file_size - offset >= n &&
           std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0 && std::fread(out, 1, n, f) == n;
  };
  std::uint8_t header[kWadHeaderBytes] = {};
  // A file shorter than 12 bytes is read only as far as it goes, and head tells is_wad how many
  // bytes are real.
  std::size_t head = static_cast<std::size_t>(std::min<std::uint64_t>(file_size, sizeof header));
  if (!read(0, head, header)) return fail(msg::tr("cannot be read"));
  std::string why;
  // A WAD on disk is searched through read, which seeks to the parts asked for, so kMaxBankBytes
  // does not limit its size; the WAD branch of read_any_bank serves one already in memory.
  if (is_wad(header, head)) {
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
    if (!find_wad_lump(header, file_size, read, kGenmidiLump, &offset, &length, &why) ||
        !read_lump(offset, length, read, bank, &why))
      return fail(why);
    // This path calls read_lump directly and bypasses read_fm_bank, so the drums are added here;
    // the path below gets them inside read_fm_bank.
    return with_drums(true, bank);
  }
  if (file_size > kMaxBankBytes) return fail(msg::tr("too large for an FM bank"));
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file_size));
  if (!bytes.empty() && !read(0, bytes.size(), bytes.data()))
    return fail(msg::tr("cannot be read"));
  if (!read_fm_bank(bytes.data(), bytes.size(), bank, &why)) return fail(why);
  return true;
}

const std::shared_ptr<const FmBank>& default_fm_bank() {
  // The static is initialized once, on the first call, even if several threads arrive together;
  // later calls return the same bank, const because its holders share it.
  static const std::shared_ptr<const FmBank> bank = [] {
    auto b = std::make_shared<FmBank>();
    read_fm_bank(kDefaultFmBank, kDefaultFmBankBytes, b.get(), nullptr);
    return b;
  }();
  return bank;
}

}  // namespace pc::sbk
