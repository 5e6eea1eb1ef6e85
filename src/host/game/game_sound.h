// SPDX-License-Identifier: GPL-2.0-or-later
// The sound card the game will look for, read back from the config.ini of its installation.
#pragma once

#include <string>
#include <string_view>

#include "pc/sbk/blaster.h"

namespace host::game {

struct GameSound {
  // DOSBox's name of the card ([sblaster] sbtype): none, sb2, sbpro1, sbpro2 or sb16.
  std::string sbtype = "none";
  std::string oplmode = "none";       // [sblaster] oplmode: opl2, dualopl2 or opl3 with a card
  pc::sbk::BlasterSettings settings;  // port, irq and dma are set whenever sbtype is not none
  std::string blaster;                // the file's BLASTER text without its trailing blanks
  std::string problem;                // why a file that is there gives no card; empty otherwise
};

// The card of a config.ini's text: DRIVE= names the driver of the model, SOUND= holds the
// BLASTER setting. Keys are found at the start of a line in either case, as the game reads
// them; the first line with a key counts.
GameSound game_sound_from_text(std::string_view text);

// The config.ini beside the game's file (any case); no file gives no card.
GameSound game_sound_of_folder(const std::string& host_dir);

}  // namespace host::game
