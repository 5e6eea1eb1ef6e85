// SPDX-License-Identifier: GPL-2.0-or-later
// The playback layer: its CONFIG.INI reader, loading drivers and tunes, and the tick hook
// that starts a tune again within one tick of its end.
#include "sound/playback.h"

#include <cstring>
#include <string>

#include "pc/audio.h"
#include "pc/clock.h"
#include "pc/dir.h"
#include "pc/dos.h"
#include "pc/sbk/ctmidi.h"
#include "pc/sbk/driver_image.h"
#include "support/smf_builder.h"
#include "support/sound_fixture.h"

namespace {

std::string bytes_of(const qtest::Bytes& b) {
  return std::string(b.begin(), b.end());
}

class Playback : public qtest::SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    c.write("CTMIDI2.DRV",
            bytes_of(pc::sbk::make_driver_image(0x0102, pc::sbk::CardModel::kSb20, "test")));
  }
  void TearDown() override {
    QuitSoung();
    SoundTest::TearDown();
  }
};

TEST_F(Playback, TheReaderTakesKeysInAnyCaseAndEndsAValueAtAControlOrBig5Byte) {
  c.write("CONFIG.INI", "drive=CTMIDI2.DRV\nSound=A220 I7 D1 \xA4\xA4 x\r\n[end]\r\n");
  EXPECT_EQ(PrepareCTMIDIDrv(), 0);
  EXPECT_STREQ(MidiDrv, "CTMIDI2.DRV");
  EXPECT_STREQ(BlasterEnv, "A220 I7 D1 ");
}

TEST_F(Playback, TheLastLineWithoutALineEndIsNotRead) {
  c.write("CONFIG.INI", "DRIVE=CTMIDI2.DRV\r\nSOUND=A220 I7 D1 ");
  EXPECT_EQ(PrepareCTMIDIDrv(), 1);  // no settings: the driver refuses the empty text
  EXPECT_STREQ(BlasterEnv, "");
  MidiDrv[0] = 0;  // as at the first start of a run
  c.write("CONFIG.INI", "SOUND=A220 I7 D1 \r\nDRIVE=CTMIDI2.DRV");
  EXPECT_EQ(PrepareCTMIDIDrv(), 1);  // no driver name
  EXPECT_STREQ(MidiDrv, "");
}

TEST_F(Playback, ASecondStartWithoutADriveLineLoadsTheDriverOfTheFirst) {
  c.write("CONFIG.INI", "DRIVE=CTMIDI2.DRV\r\nSOUND=A220 I7 D1 \r\n");
  ASSERT_EQ(PrepareCTMIDIDrv(), 0);
  c.write("CONFIG.INI", "SOUND=A240 I5 D1 \r\n");
  EXPECT_EQ(PrepareCTMIDIDrv(), 0);
  EXPECT_STREQ(MidiDrv, "CTMIDI2.DRV");
  EXPECT_STREQ(BlasterEnv, "A240 I5 D1 ");
  EXPECT_EQ(dos::ctmdGetDrvVer(), 0x0102);
}

TEST_F(Playback, LongLinesArriveInPiecesAndNothingOverrunsTheValues) {
  // 200 bytes of settings: the reader sees 79 at a time; a piece starting "SOUND=" is the
  // value, and a value longer than the buffer can hold does not arise from one piece.
  c.write("CONFIG.INI", "DRIVE=CTMIDI2.DRV\r\nSOUND=" + std::string(200, 'A') + "\r\n");
  EXPECT_EQ(PrepareCTMIDIDrv(), 1);  // not a settings text the driver takes
  EXPECT_EQ(std::strlen(BlasterEnv), 73u);
  EXPECT_STREQ(MidiDrv, "CTMIDI2.DRV");
}

TEST_F(Playback, TheDriverIsLoadedOnAParagraphBoundaryOrNotAtAll) {
  char* origin = nullptr;
  char* image = sbkLoadDriver("ctmidi2.drv", 0, &origin);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(image) % 16, 0u);
  EXPECT_GE(image, origin);
  EXPECT_LT(image, origin + 16);
  EXPECT_EQ(std::memcmp(image, pc::sbk::kDriverMagic, 8), 0);
  dos::farfree(origin);

  char* untouched = reinterpret_cast<char*>(&origin);
  origin = untouched;
  EXPECT_EQ(sbkLoadDriver("NO", 0, &origin), nullptr);
  EXPECT_EQ(sbkLoadDriver("", 0, &origin), nullptr);
  c.write("BIG.DRV", std::string(65536, 'x'));  // more than one 16-bit read can take
  EXPECT_EQ(sbkLoadDriver("BIG.DRV", 0, &origin), nullptr);
  c.write("HIDDEN.DRV", "x");
  ASSERT_FALSE(dos::set_attributes("HIDDEN.DRV", dos::FA_HIDDEN).carry);
  EXPECT_EQ(sbkLoadDriver("HIDDEN.DRV", 0, &origin), nullptr);
  EXPECT_EQ(origin, untouched);
}

TEST_F(Playback, DriveInitSaysWhichStepFailed) {
  struct Case {
    const char* what;
    const char* config;  // null: no CONFIG.INI
    int result;
  };
  c.write("OLD.DRV", bytes_of(pc::sbk::make_driver_image(0x00FF, pc::sbk::CardModel::kSb20, "")));
  const Case cases[] = {
      {"no CONFIG.INI", nullptr, 1},
      {"no sound card", "DRIVE=NO\r\nSOUND=\r\n", 1},
      {"a driver file that is not there", "DRIVE=CTMIDIP.DRV\r\nSOUND=A220 I7 D1 \r\n", 1},
      {"a driver version below 1.00", "DRIVE=OLD.DRV\r\nSOUND=A220 I7 D1 \r\n", 1},
      {"settings refused", "DRIVE=CTMIDI2.DRV\r\nSOUND=A220 D1 \r\n", 1},
      {"ready", "DRIVE=CTMIDI2.DRV\r\nSOUND=A220 I7 D1 \r\n", 0},
  };
  auto bios = dos::getvect(0x1C);
  for (const auto& k : cases) {
    std::filesystem::remove(c.path() / "CONFIG.INI");
    if (k.config) c.write("CONFIG.INI", k.config);
    EXPECT_EQ(DriveInit(), k.result) << k.what;
    EXPECT_EQ(dos::getvect(0x1C) == midiloopc, k.result == 0) << k.what;
  }
  QuitSoung();
  EXPECT_EQ(dos::getvect(0x1C), bios);
  pc::audio().set_output_unavailable(true);
  EXPECT_EQ(DriveInit(), 2);  // the driver cannot start without an audio output
  EXPECT_EQ(dos::getvect(0x1C), bios);
}

// Sees each tick twice: before the hook (has the tune ended?) and after it (chained).
struct TickWatch {
  static void before() {
    ended = wMidiStatus == 0;
    midiloopc();
  }
  static void after() {
    if (ended) (wMidiStatus != 0 ? restarts : missed).push_back(pc::clock().now_ms());
  }
  static inline bool ended = false;
  static inline std::vector<double> restarts, missed;
};

TEST_F(Playback, ATuneStartsAgainWithinOneTickOfItsEndUntilItIsStopped) {
  c.write("CONFIG.INI", "DRIVE=CTMIDI2.DRV\r\nSOUND=A220 I7 D1 \r\n");
  c.write("ONE.MID", bytes_of(qtest::one_note_tune(2)));  // one second
  ASSERT_EQ(DriveInit(), 0);
  TickWatch::restarts.clear();
  TickWatch::missed.clear();
  dos::setvect(0x1C, TickWatch::before);
  Old1C = TickWatch::after;
  double started = pc::clock().now_ms();
  ASSERT_EQ(PlayMus("one.Mid", 0), 0);
  EXPECT_EQ(PlayFlag, 1);
  EXPECT_NE(wMidiStatus, 0);
  pc::clock().advance_by_ms(3500);
  EXPECT_TRUE(TickWatch::missed.empty());
  ASSERT_EQ(TickWatch::restarts.size(), 3u);
  for (double restart : TickWatch::restarts) {
    // The tune ended 1000 ms after its last start; the next tick started it again.
    EXPECT_GE(restart - (started + 1000.0), 0.0);
    EXPECT_LT(restart - (started + 1000.0), 54.925);
    started = restart;
  }

  StopSoung();
  EXPECT_EQ(PlayFlag, 0);
  EXPECT_EQ(lpMidiBuf, nullptr);
  pc::clock().advance_by_ms(2000);
  EXPECT_EQ(TickWatch::restarts.size(), 3u);
  EXPECT_FALSE(TickWatch::missed.empty());  // the ended tune is left alone
  dos::setvect(0x1C, midiloopc);
}

TEST_F(Playback, TheHookLeavesATuneAloneWhileTheMainFlowStartsIt) {
  static int chained;
  chained = 0;
  Old1C = [] { ++chained; };
  PlayFlag = 1;
  wMidiStatus = 0;
  wLoopBusy = 1;  // as PlaySoung holds it
  midiloopc();
  EXPECT_EQ(wLoopBusy, 1);
  EXPECT_EQ(chained, 1);  // the tick is always passed on
  // The driver was not called: it was never started, and a call would fail visibly below.
  EXPECT_EQ(dos::ctmdPlayMidiMusic(), dos::kCtmdNotStarted);
  wLoopBusy = 0;
  PlayFlag = 0;
}

TEST_F(Playback, PlayMusTakesMidNamesInAnyCaseAndLoadFileReadsWholePieces) {
  c.write("CONFIG.INI", "DRIVE=CTMIDI2.DRV\r\nSOUND=A220 I7 D1 \r\n");
  ASSERT_EQ(DriveInit(), 0);
  // Exactly two pieces of 32768 bytes: the third read delivers nothing and ends the load.
  qtest::Bytes tune = qtest::one_note_tune(1);
  std::string padded = bytes_of(tune) + std::string(65536 - tune.size(), '\x5A');
  c.write("TUNE.MID", padded);
  for (const char* name : {"TUNE.MID", "tune.mid", "Tune.mId"}) {
    EXPECT_EQ(PlayMus(name, 0), 0) << name;
    ASSERT_NE(lpMidiBuf, nullptr);
    EXPECT_EQ(std::memcmp(lpMidiBuf, padded.data(), padded.size()), 0);
    EXPECT_EQ(pc::far_bytes_from(lpMidiBuf), 65536u);
    EXPECT_NE(wMidiStatus, 0);
  }
  EXPECT_EQ(PlayMus("tune.txt", 0), 1);
  EXPECT_EQ(PlayMus("id", 0), 1);
  // A missing tune: nothing loaded, nothing plays, and the old one is gone.
  EXPECT_EQ(PlayMus("none.mid", 0), 1);
  EXPECT_EQ(lpMidiBuf, nullptr);
  EXPECT_EQ(PlayFlag, 0);
}

}  // namespace
