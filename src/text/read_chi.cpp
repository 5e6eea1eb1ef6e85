// SPDX-License-Identifier: GPL-2.0-or-later
// Loading the glyph tables and the character list from the current directory.
#include <cstdint>

#include "pc/alloc.h"
#include "pc/exit.h"
#include "pc/stdio.h"
#include "text/chi.h"
#include "text/file_size.h"
#include "texts/text_chi.h"

namespace {

constexpr std::int32_t kMaxTableBytes = 65535;  // read with a 16-bit count

struct Loaded {
  unsigned char* data[4] = {};
  std::int32_t length[4] = {};
};

// Nothing is kept from a load that fails: the tables are set only once all four are good.
void Release(Loaded& files) {
  for (unsigned char*& d : files.data) {
    if (d) dos::farfree(d);
    d = nullptr;
  }
}

// The message of the file (if any), then a line naming the file and the fault; status 2.
[[noreturn]] void Fail(Loaded& files, const char* message, const char* name, const char* fault) {
  Release(files);
  if (message) dos::printf("%s", message);  // as always printed: no line break after it
  dos::printf("%s%s: %s\n", message ? "\n" : "", name, fault);
  dos::exit(2);
}

void Load(Loaded& files, int slot, const char* name, const char* message, std::int32_t limit) {
  dos::FILE* fp = dos::fopen(name, "rb");
  if (!fp) Fail(files, message, name, kFileMissing);
  std::int32_t size = FileSize(fp);
  if (size <= 0) {
    dos::fclose(fp);
    Fail(files, nullptr, name, kFileEmpty);
  }
  if (size > limit) {
    dos::fclose(fp);
    Fail(files, nullptr, name, kFileTooLong);
  }
  auto* data = static_cast<unsigned char*>(dos::farmalloc(static_cast<unsigned long>(size)));
  if (!data) {
    dos::fclose(fp);
    Fail(files, nullptr, name, kFileNoMemory);
  }
  files.data[slot] = data;
  files.length[slot] = size;
  std::size_t got = dos::fread(data, 1, static_cast<std::size_t>(size), fp);
  dos::fclose(fp);
  if (got != static_cast<std::size_t>(size)) Fail(files, nullptr, name, kFileUnreadable);
}

std::uint32_t Records(const Loaded& files, int slot) {
  return static_cast<std::uint32_t>(files.length[slot]) / kGlyphRecordBytes;
}

}  // namespace

void ReadChi() {
  Loaded files;
  Load(files, 0, "asc.1", kNoAscFile, kMaxTableBytes);
  Load(files, 1, "spc.1", kNoSpcFile, kMaxTableBytes);
  Load(files, 2, "std.1", kNoStdFile, kMaxTableBytes);
  Load(files, 3, "word", kNoWordFile, kMaxListBytes);
  buf = files.data[3];
  size1 = files.length[3];
  ChiCounts n = CountChi();
  const char* short_table = Records(files, 0) < static_cast<std::uint32_t>(n.asc)   ? "asc.1"
                            : Records(files, 1) < static_cast<std::uint32_t>(n.spc) ? "spc.1"
                            : Records(files, 2) < static_cast<std::uint32_t>(n.std) ? "std.1"
                                                                                    : nullptr;
  if (short_table) {
    buf = nullptr;
    size1 = 0;
    IndexChi();
    Fail(files, nullptr, short_table, kTableTooShort);
  }
  PicBuf1 = files.data[0];
  PicLen1 = static_cast<std::uint32_t>(files.length[0]);
  PicBuf2 = files.data[1];
  PicLen2 = static_cast<std::uint32_t>(files.length[1]);
  PicBuf3 = files.data[2];
  PicLen3 = static_cast<std::uint32_t>(files.length[2]);
  IndexChi();
}
