// SPDX-License-Identifier: GPL-2.0-or-later
// Any bytes as the four glyph files the program loads at start: their sizes and the record
// checks either accept them, and every character of the list can then be drawn, or the program
// ends through exit() with its message. Nothing is read outside a file's bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_machine.h"
#include "pc/alloc.h"
#include "pc/machine.h"
#include "text/chi.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = (fuzz::start_machine(true), true);
  (void)started;
  std::vector<std::uint8_t> asc = fuzz::take(data, size), spc = fuzz::take(data, size),
                            std_table = fuzz::take(data, size), word(data, data + size);
  fuzz::put_file("asc.1", asc);
  fuzz::put_file("spc.1", spc);
  fuzz::put_file("std.1", std_table);
  fuzz::put_file("word", word);
  try {
    ReadChi();
    // Loaded: the list's own characters are all drawn from the tables just read.
    std::vector<char> text(buf, buf + size1);
    text.push_back('\0');
    Chi(text.data(), 0, 0, 11, 14);
  } catch (const pc::ProgramExit& e) {
    if (e.status != 2) __builtin_trap();
  }
  // The tables go with the rest of far memory, as at the end of a run.
  pc::release_far_memory();
  buf = nullptr, PicBuf1 = PicBuf2 = PicBuf3 = nullptr;
  size1 = 0;
  PicLen1 = PicLen2 = PicLen3 = 0;
  return 0;
}
