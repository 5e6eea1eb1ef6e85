// Loading the glyph tables and the character list from the current directory.
#include <cstdint>

#include "install/files.h"
#include "pc/alloc.h"
#include "pc/exit.h"
#include "pc/stdio.h"
#include "text/chi.h"
#include "texts/text_chi.h"

namespace {

constexpr std::int32_t kMaxTableBytes = 65535;  // read with a 16-bit count

// The message of the file (if any), then a line naming the file and the fault; status 2.
[[noreturn]] void Fail(const char* message, const char* name, const char* fault) {
  if (message) dos::printf("%s", message);  // as always printed: no line break after it
  dos::printf("%s%s: %s\n", message ? "\n" : "", name, fault);
  dos::exit(2);
}

unsigned char* Load(const char* name, const char* message, std::int32_t limit,
                    std::int32_t* length) {
  dos::FILE* fp = dos::fopen(name, "rb");
  if (!fp) Fail(message, name, kFileMissing);
  std::int32_t size = FileSize(fp);
  if (size <= 0) {
    dos::fclose(fp);
    Fail(nullptr, name, kFileEmpty);
  }
  if (size > limit) {
    dos::fclose(fp);
    Fail(nullptr, name, kFileTooLong);
  }
  auto* data = static_cast<unsigned char*>(dos::farmalloc(static_cast<unsigned long>(size)));
  if (!data) {
    dos::fclose(fp);
    Fail(nullptr, name, kFileNoMemory);
  }
  std::size_t got = dos::fread(data, 1, static_cast<std::size_t>(size), fp);
  dos::fclose(fp);
  if (got != static_cast<std::size_t>(size)) {
    dos::farfree(data);
    Fail(nullptr, name, kFileUnreadable);
  }
  *length = size;
  return data;
}

void Check(std::uint32_t table_bytes, int entries, const char* name) {
  if (table_bytes / kGlyphRecordBytes < static_cast<std::uint32_t>(entries))
    Fail(nullptr, name, kTableTooShort);
}

}  // namespace

void ReadChi() {
  std::int32_t length = 0;
  PicBuf1 = Load("asc.1", kNoAscFile, kMaxTableBytes, &length);
  PicLen1 = static_cast<std::uint32_t>(length);
  PicBuf2 = Load("spc.1", kNoSpcFile, kMaxTableBytes, &length);
  PicLen2 = static_cast<std::uint32_t>(length);
  PicBuf3 = Load("std.1", kNoStdFile, kMaxTableBytes, &length);
  PicLen3 = static_cast<std::uint32_t>(length);
  buf = Load("word", kNoWordFile, kMaxListBytes, &length);
  size1 = length;
  IndexChi();
  ChiCounts n = CountChi();
  Check(PicLen1, n.asc, "asc.1");
  Check(PicLen2, n.spc, "spc.1");
  Check(PicLen3, n.std, "std.1");
}
