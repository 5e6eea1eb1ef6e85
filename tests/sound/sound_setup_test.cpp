// SPDX-License-Identifier: GPL-2.0-or-later
// The sound setup dialogue on pixels: the settings panel, the card sequence, the file.
#include "sound/sound_setup.h"

#include <filesystem>

#include "sound/settings.h"
#include "support/sound_fixture.h"
#include "texts/sound_music_test.h"
#include "texts/sound_sound_setup.h"

namespace {

class SoundSetup : public qtest::SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    bgi::setfillstyle(bgi::SOLID_FILL, 6);
    bgi::bar(0, 0, 639, 479);
    before.resize(640 * 480);
    pc::vga().to_indexed(before.data());
  }
  // The four fields of the panel as the screen shows them.
  static bool panel_shows(const std::vector<std::uint8_t>& s, const char* card, const char* port,
                          const char* irq, const char* dma) {
    return shows(s, card, 490, 125, 11, 14) && shows(s, port, 475, 155, 11, 14) &&
           shows(s, irq, 490, 185, 11, 14) && shows(s, dma, 490, 215, 11, 14);
  }
  std::vector<std::uint8_t> screen_now() {
    std::vector<std::uint8_t> s(640 * 480);
    pc::vga().to_indexed(s.data());
    return s;
  }
  std::vector<std::uint8_t> before;
};

TEST_F(SoundSetup, WithoutAFileThePanelShowsTheStartValuesAndLeavingWritesThem) {
  keys("DDE");  // 結束設定
  TestSound();
  EXPECT_EQ(screen_now(), before);  // the screen as it was
  ASSERT_EQ(host.screens.size(), 1u);
  const auto& s = host.screens[0];
  EXPECT_TRUE(panel_shows(s, Menu1[2], Menu3[1], Menu5[3], Menu6[2]));
  EXPECT_TRUE(shows(s, Menu7[0], 399, 94, 11, 14));
  EXPECT_TRUE(shows(s, Menu8[1], 229, 154, 12, 13));  // the menu opens on its first entry
  EXPECT_EQ(c.read("CONFIG.INI"), "DRIVE=CTMIDI2.DRV\r\nSOUND=A220 I7 D1 \r\n");
}

TEST_F(SoundSetup, TheFileIsReadWhenTheDialogueOpens) {
  c.write("CONFIG.INI", "DRIVE=CTMIDI16.DRV\r\nSOUND=A280 I11 D0 P330 H5 T3 \r\n");
  keys("DDE");
  TestSound();
  EXPECT_TRUE(panel_shows(host.screens[0], Menu1[5], Menu4[4], Menu5[5], Menu6[1]));
  EXPECT_EQ(c.read("CONFIG.INI"), "DRIVE=CTMIDI16.DRV\r\nSOUND=A280 I11 D0 P330 H5 T3 \r\n");
}

TEST_F(SoundSetup, NoCardBlanksTheFieldsAndKeepsTheNumbersForLater) {
  keys("E");   // 設定音效卡
  keys("UE");  // 無音效卡
  keys("x");   // Escape leaves no menu
  keys("DDE");
  TestSound();
  EXPECT_EQ(c.read("CONFIG.INI"), "DRIVE=NO\r\nSOUND=\r\n");
  EXPECT_EQ(PortNum, 1);
  EXPECT_EQ(IntNum, 3);
  EXPECT_EQ(DMANum, 2);
  ASSERT_EQ(host.screens.size(), 4u);
  const auto& s = host.screens[2];  // back in the setup menu
  EXPECT_TRUE(shows(s, Menu1[1], 490, 125, 11, 14));
  EXPECT_TRUE(shows(s, "              ", 475, 155, 11, 14));
  EXPECT_TRUE(shows(s, "           ", 490, 185, 11, 14));
  EXPECT_TRUE(shows(s, "           ", 490, 215, 11, 14));
  EXPECT_EQ(host.screens[3], host.screens[2]);  // Escape changed nothing

  // A card chosen again opens the port menu on the earlier row.
  host.screens.clear();
  keys("E");
  keys("DE");  // 聲霸卡 2.0 版
  keys("E");   // port, on row 1
  keys("E");   // interrupt, on row 3
  keys("E");   // DMA, on row 2
  keys("DDE");
  TestSound();
  EXPECT_TRUE(shows(host.screens[2], Menu3[1], 229, 154, 12, 13));
  EXPECT_TRUE(shows(host.screens[3], Menu5[3], 229, 214, 12, 13));
  EXPECT_TRUE(shows(host.screens[4], Menu6[2], 229, 184, 12, 13));
  EXPECT_EQ(c.read("CONFIG.INI"), "DRIVE=CTMIDI2.DRV\r\nSOUND=A220 I7 D1 \r\n");
}

TEST_F(SoundSetup, ModelFiveHasItsOwnPortMenuAndPortNumber) {
  PortNum = 2;
  keys("E");
  keys("DDDE");  // from 聲霸卡 2.0 版 down to 聲霸卡 16
  keys("DE");    // four ports, opened on PortNum16 (2): 260H
  keys("E");
  keys("E");
  keys("DDE");
  TestSound();
  const auto& port_menu = host.screens[2];
  EXPECT_TRUE(shows(port_menu, Menu4[0], 229, 124, 11, 14));
  EXPECT_TRUE(shows(port_menu, Menu4[2], 229, 184, 12, 13));
  EXPECT_TRUE(shows(port_menu, Menu4[4], 229, 244, 11, 14));
  // The panel follows each step: the card is shown before the port is chosen.
  EXPECT_TRUE(shows(port_menu, Menu1[5], 490, 125, 11, 14));
  EXPECT_EQ(PortNum16, 3);
  EXPECT_EQ(PortNum, 2);
  EXPECT_EQ(c.read("CONFIG.INI"), "DRIVE=CTMIDI16.DRV\r\nSOUND=A260 I7 D1 P330 H5 T3 \r\n");
}

TEST_F(SoundSetup, TheMusicTestBeforeAnyFileReportsItsFailure) {
  keys("DE");  // 音效測試, with no config.ini
  keys("E");   // the key that answers the message
  keys("DDE");
  TestSound();
  ASSERT_EQ(host.screens.size(), 3u);
  const auto& s = host.screens[1];
  EXPECT_TRUE(shows(s, Menu10[0], 229, 124, 11, 14));
  EXPECT_TRUE(shows(s, Menu10[1], 229, 154, 11, 14));
  EXPECT_TRUE(panel_shows(s, Menu1[2], Menu3[1], Menu5[3], Menu6[2]));  // though a card shows
  EXPECT_EQ(c.read("CONFIG.INI").size(), 38u);                          // written on leaving only
}

}  // namespace
