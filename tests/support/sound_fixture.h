// SPDX-License-Identifier: GPL-2.0-or-later
// Sound tests: a hard disk C: in a temporary folder as the current drive, the sound state
// back at its start values, the demo glyphs, and a host that types scripted keys at given
// machine times and keeps a copy of the screen each time the program waits for a key.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/audio.h"
#include "pc/clock.h"
#include "pc/machine.h"
#include "pc/screen_text.h"
#include "support/collecting_sink.h"
#include "support/machine_test.h"
#include "support/temp_dir.h"

namespace qtest {

// Keys in a short form: U up, D down, L left, R right, E Enter, x Esc, other bytes as they are.
struct TimedKeys {
  double at_ms;  // machine time at which they are typed
  std::string keys;
};

class ScriptedHost final : public pc::Host {
 public:
  void add(double at_ms, const std::string& keys) { script_.push_back({at_ms, keys}); }
  void wait_for_key() override;
  void poll_keys() override;
  void wait_ms(unsigned ms) override { pc::clock().advance_by_ms(ms); }

  // Called each time kbhit finds the buffer empty (the music test looks once a star).
  std::function<void()> on_poll;
  // The screen (colour numbers, 640 x 480) each time getch had to wait, in order.
  std::vector<std::vector<std::uint8_t>> screens;
  // The texts the screen showed each time getch had to wait, in order.
  std::vector<std::vector<pc::ShownText>> texts;

 private:
  void type(const std::string& keys);
  std::vector<TimedKeys> script_;
  std::size_t next_ = 0;
};

class SoundTest : public MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Types the keys as soon as the program asks (at the current machine time).
  void keys(const std::string& k) { host.add(pc::clock().now_ms(), k); }
  // The demo sound files (drivers and tunes) copied into C:.
  void copy_demo_sound_files();
  // Whether the screen `screen` shows text in the colours at (x, y), compared with the text
  // drawn afresh there on a clean face of colour `background`.
  static bool shows(const std::vector<std::uint8_t>& screen, const char* text, int x, int y,
                    int ink, int background);
  static int at(const std::vector<std::uint8_t>& screen, int x, int y) {
    return screen[static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)];
  }

  TempDir c;
  ScriptedHost host;
};

// A sound test with the demo's drivers and tunes on C: and every sample the mixer writes.
class ListeningSoundTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    copy_demo_sound_files();
    pc::audio().add_sink(&sink);
  }
  void TearDown() override {
    pc::audio().remove_sink(&sink);
    SoundTest::TearDown();
  }
  CollectingSink sink;
};

}  // namespace qtest
