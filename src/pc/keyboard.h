// SPDX-License-Identifier: GPL-2.0-or-later
// The DOS keyboard buffer: character codes, and 0 followed by the scan code for extended keys.
#pragma once

#include <cstdint>
#include <deque>

namespace pc {

// Scan codes of the extended keys the program and the run script know.
namespace scan {
inline constexpr std::uint8_t kF1 = 59;  // F1..F10 are 59..68
inline constexpr std::uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79,
                              kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
}  // namespace scan

class Keyboard {
 public:
  void reset() { buffer_.clear(); }
  void push_char(std::uint8_t code) { buffer_.push_back(code); }
  // Both codes enter together, so nothing can come between them.
  void push_extended(std::uint8_t scan_code) {
    buffer_.push_back(0);
    buffer_.push_back(scan_code);
  }
  bool empty() const { return buffer_.empty(); }
  std::size_t size() const { return buffer_.size(); }
  int pop();  // -1 when empty
  int peek() const { return buffer_.empty() ? -1 : buffer_.front(); }

 private:
  std::deque<std::uint8_t> buffer_;
};

Keyboard& keyboard();

}  // namespace pc

namespace dos {

// Waits for a key (the host decides how) and returns its code, without echo; an extended key
// gives 0 and its scan code on the next call.
int getch();
// Non-zero while a key is waiting.
int kbhit();

}  // namespace dos
