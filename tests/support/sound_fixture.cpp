// SPDX-License-Identifier: GPL-2.0-or-later
// The sound tests' fixture and scripted host.
#include "support/sound_fixture.h"

#include <cstring>
#include <filesystem>

#include "pc/alloc.h"
#include "pc/audio.h"
#include "pc/dos.h"
#include "pc/drives.h"
#include "pc/keyboard.h"
#include "pc/sbk/ctmidi.h"
#include "pc/sbk/sound_config.h"
#include "pc/vga.h"
#include "sound/playback.h"
#include "sound/settings.h"
#include "support/glyphs.h"
#include "text/chi.h"

namespace qtest {

// The whole string goes into the keyboard at once, so "DDE" answers three key reads after a single
// wait and one saved screen. The letters U, D, L, R, E and x cannot be typed as themselves.
void ScriptedHost::type(const std::string& keys) {
  for (char k : keys) {
    switch (k) {
      case 'U':
        pc::keyboard().push_extended(72);
        break;
      case 'D':
        pc::keyboard().push_extended(80);
        break;
      case 'L':
        pc::keyboard().push_extended(75);
        break;
      case 'R':
        pc::keyboard().push_extended(77);
        break;
      case 'E':
        pc::keyboard().push_char(13);
        break;
      case 'x':
        pc::keyboard().push_char(27);
        break;
      default:
        pc::keyboard().push_char(static_cast<std::uint8_t>(k));
        break;
    }
  }
}

// Shares next_ with wait_for_key, so an entry is typed once, by whichever comes first. The loop
// stops at the first entry not yet due, so the script must be in time order.
void ScriptedHost::poll_keys() {
  if (on_poll) on_poll();
  while (next_ < script_.size() && script_[next_].at_ms <= pc::clock().now_ms())
    type(script_[next_++].keys);
}

void ScriptedHost::wait_for_key() {
  std::vector<std::uint8_t> screen(640 * 480);
  pc::vga().to_indexed(screen.data());
  screens.push_back(std::move(screen));
  texts.push_back(pc::shown_texts());
  if (next_ >= script_.size()) throw pc::ProgramExit{4, "script ran out"};
  const TimedKeys& k = script_[next_++];
  // An entry still ahead pulls the clock to its time: at 200 ms, one set for 500 advances it by
  // 300. An overdue entry leaves the clock alone.
  if (k.at_ms > pc::clock().now_ms()) pc::clock().advance_by_ms(k.at_ms - pc::clock().now_ms());
  type(k.keys);
}

void SoundTest::SetUp() {
  // Must come first: it resets the machine and clears the host, which would undo the steps below.
  MachineTest::SetUp();
  pc::MachineOptions o;
  o.hard_disks = {"C=" + c.str()};
  o.start_dir = c.str();
  ASSERT_EQ(pc::configure_drives(o), "");
  dos::select_disk(2);
  pc::set_host(&host);
  ASSERT_TRUE(load_glyph_files(demo_start_dir()));
  // These globals outlive a test, so they are set again here; the setup dialogue writes these
  // values as A220 I7 D1.
  CardNum = 2;
  PortNum = 1;
  PortNum16 = 2;
  IntNum = 3;
  DMANum = 2;
  std::memset(MidiDrv, 0, sizeof MidiDrv);
  std::memset(BlasterEnv, 0, sizeof BlasterEnv);
  lpOrigin = nullptr;  // a block of an earlier test belonged to its own machine
  lpMidiBuf = nullptr;
  PlayFlag = 0;
  wMidiStatus = 0;
  wLoopBusy = 0;
  Old1C = nullptr;
  dos::CTmidiDrv = nullptr;
}

void SoundTest::TearDown() {
  if (lpOrigin != nullptr) dos::farfree(lpOrigin);  // left by a start that failed
  lpOrigin = nullptr;
  if (lpMidiBuf != nullptr) dos::farfree(lpMidiBuf);
  lpMidiBuf = nullptr;
  pc::set_host(nullptr);
  pc::audio().set_output_unavailable(false);
  pc::sbk::configure_sound({});
  MachineTest::TearDown();
}

void SoundTest::copy_demo_sound_files() {
  namespace fs = std::filesystem;
  fs::path demo = fs::path(QUORVEX_BINARY_DIR) / "demo" / "sound";
  for (const char* name : {"CTMIDI2.DRV", "CTMIDIP.DRV", "CTMIDIP2.DRV", "CTMIDI16.DRV", "qel1.mid",
                           "qel2.mid", "qel3.mid", "qel4.mid", "qel5.mid"}) {
    std::string dos_name = name;
    // The copies get upper-case names, so qel1.mid becomes QEL1.MID.
    for (char& ch : dos_name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    fs::copy_file(demo / name, c.path() / dos_name, fs::copy_options::overwrite_existing);
  }
}

// Draws the text on the live screen and compares it with the saved one, so the live screen is
// overwritten: copy it before calling. Background pixels must match too.
bool SoundTest::shows(const std::vector<std::uint8_t>& screen, const char* text, int x, int y,
                      int ink, int background) {
  int width = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;) {
    // A high byte with another after it is one 16-pixel glyph. The test of p[1] keeps a lone high
    // byte at the end from stepping over the terminator.
    if (*p >= 0xA1 && p[1]) {
      width += 16;
      p += 2;
    } else {
      width += 8;
      ++p;
    }
  }
  bgi::setfillstyle(bgi::SOLID_FILL, background);
  bgi::bar(x, y, x + width - 1, y + 14);
  Chi(text, x, y, ink, background);
  for (int yy = y; yy < y + 15; ++yy)
    for (int xx = x; xx < x + width; ++xx)
      if (pc::vga().pixel(xx, yy) != at(screen, xx, yy)) return false;
  return true;
}

}  // namespace qtest
