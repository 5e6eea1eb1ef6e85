// SPDX-License-Identifier: GPL-2.0-or-later
// Any bytes as a character list and three glyph tables: every lookup and Chi over the list's
// own bytes and over the input as a string must stay inside the buffers.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_machine.h"
#include "text/chi.h"

namespace {

unsigned char* owned(std::vector<unsigned char>& v) {
  return v.empty() ? nullptr : v.data();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = (fuzz::start_machine(true), true);
  (void)started;
  const std::uint8_t* input = data;
  std::vector<unsigned char> word = fuzz::take(data, size), asc = fuzz::take(data, size),
                             spc = fuzz::take(data, size), std_table(data, data + size);
  buf = owned(word);
  size1 = static_cast<std::int32_t>(word.size());
  PicBuf1 = owned(asc);
  PicLen1 = static_cast<std::uint32_t>(asc.size());
  PicBuf2 = owned(spc);
  PicLen2 = static_cast<std::uint32_t>(spc.size());
  PicBuf3 = owned(std_table);
  PicLen3 = static_cast<std::uint32_t>(std_table.size());
  IndexChi();
  CountChi();
  for (std::size_t i = 0; i + 1 < word.size(); ++i) {
    AscTrans(word[i]);
    SpcTrans(word[i], word[i + 1]);
    StdTrans(word[i], word[i + 1]);
  }
  std::vector<char> text(word.begin(), word.end());
  text.push_back('\0');
  Chi(text.data(), static_cast<int>(word.size() % 640), static_cast<int>(asc.size() % 480), 11, 14);
  std::vector<char> raw(input, input + (input == data ? 0 : data - input));
  raw.push_back('\0');
  Chi(raw.data(), 0, 0, 31, 16);
  char one[4] = {static_cast<char>(size1 & 0xFF), 0, 0, 0};
  hal2all(one);
  buf = nullptr, PicBuf1 = PicBuf2 = PicBuf3 = nullptr;
  size1 = 0;
  return 0;
}
