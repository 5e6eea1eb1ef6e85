// SPDX-License-Identifier: GPL-2.0-or-later
// Any bytes as a file read through the DOS streams in text and binary mode: fgets, fgetc,
// fread, fseek and ftell keep to the caller's buffer and to the file's bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_machine.h"
#include "pc/stdio.h"

namespace {

constexpr int kGuard = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static const char* const kModes[] = {"r", "rt", "rb", "r+"};
  const char* mode = kModes[data[0] % 4];
  int room = 1 + data[1] % 100;  // fgets's buffer size
  static bool started = (fuzz::start_machine(), true);
  (void)started;
  const long file_bytes = static_cast<long>(size - 2);
  fuzz::put_file("stream.txt", data + 2, size - 2);
  dos::FILE* f = dos::fopen("stream.txt", mode);
  if (!f) return 0;
  char buffer[100 + kGuard];
  long last = 0;
  for (int step = 0; step < 4096; ++step) {
    std::memset(buffer, 0x5A, sizeof buffer);
    char* got = dos::fgets(buffer, room, f);
    for (int i = room; i < room + kGuard; ++i)
      if (buffer[i] != 0x5A) __builtin_trap();
    if (got) {
      if (got != buffer || !std::memchr(buffer, 0, static_cast<std::size_t>(room)))
        __builtin_trap();
    }
    long at = dos::ftell(f);
    if (at < last || at > file_bytes) __builtin_trap();
    last = at;
    if (!got) break;
    if (step % 7 == 3) {
      int c = dos::fgetc(f);
      if (c < -1 || c > 255) __builtin_trap();
      last = dos::ftell(f);
    }
  }
  char block[64];
  dos::fseek(f, static_cast<long>(data[1]), 0);
  while (dos::fread(block, 1, sizeof block, f) == sizeof block) {
  }
  dos::fseek(f, -1, 2);
  dos::fgetc(f);
  dos::fclose(f);
  return 0;
}
