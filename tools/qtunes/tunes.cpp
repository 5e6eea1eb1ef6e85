// SPDX-License-Identifier: GPL-2.0-or-later
// The test tunes: five short pieces, each with its own instruments, key and pace.
#include "tunes.h"

namespace qtunes {

const std::vector<Recipe>& recipes() {
  static const std::vector<Recipe> list = {
      {"qel1.mid",
       140,
       {{0, 73, 100,  // flute
         "C5:1 E5 G5 C6:2 G5:1 E5 F5:1 A5 C6 A5:2 F5:1 D5 G5:1 B5 D6 B5:2 G5:1 F5 E5:2 D5 C5:4"},
        {1, 45, 90,  // pizzicato strings
         "C3:2 G3 C3 G3 F2 C3 F2 C3 G2 D3 G2 D3 C3 G2 C3:4"}}},
      {"qel2.mid",
       160,
       {{0, 10, 96,  // music box
         "G5:2 B5 D6 G6:4 F#6:2 E6:4 D6:2 B5:4 C6:2 A5:4 F#5:2 G5:6"},
        {1, 8, 70,  // celesta
         "G3:2 D4+G4 D4+G4 G3 D4+G4 D4+G4 C4 E4+G4 E4+G4 B3 D4+G4 D4+G4 "
         "D4 F#4+A4 F#4+A4 G3:6"}}},
      {"qel3.mid",
       120,
       {{0, 61, 110,  // brass section
         "Bb4:1 Bb4 Bb4 F5:3 D5:1 F5:4 Bb5:2 A5:1 G5 F5:4"},
        {1, 47, 100,  // timpani
         "Bb2:2 F2 Bb2:4 F2:2 Bb2 F2:4 Bb2:4"}}},
      // Slow strings that show the card: eleven notes at once, five hard left, five hard
      // right, the violin in the middle. The 2.0 has nine voices and one side; the Pro a
      // chip for each side; the Pro 2 and the 16 an OPL3.
      {"qel4.mid",
       72,
       {{0, 48, 80,  // string ensemble, left
         "A2+E3+A3+C4+E4:4 F2+C3+F3+A3+C4:4 D2+A2+D3+F3+A3:4 E2+B2+E3+G#3+B3:4", 0},
        {2, 49, 72,  // second string ensemble, right
         "C4+E4+A4+C5+E5:4 C4+F4+A4+C5+F5:4 D4+F4+A4+D5+F5:4 E4+G#4+B4+D5+E5:4", 127},
        {1, 40, 95,  // violin
         "E5:2 D5 C5:3 B4:1 A4:2 C5 F5:4 D5:2 F5 A5:3 G#5:1 B5:4"}}},
      {"qel5.mid",
       168,
       {{9, 0, 110,  // drums: kick, snare, closed hi-hat
         "36+42:1 42 38+42 42 36+42 36+42 38+42 42 "
         "36+42:1 42 38+42 42 36+42 36+42 38+42 42 "
         "36+42:1 42 38+42 42 36+42 38 38 38+49"},
        {0, 80, 90,  // square lead
         "E5:1 G5 B5 E6 D6:2 B5 A5:1 G5 F#5 G5 A5:2 B5 G5:1 E5 D5 E5 B4:2 E5:6"},
        {1, 33, 100,  // finger bass
         "E2:2 E3 E2 E3 C2 C3 D2 D3 E2 E3 B1 D2 E2:4"}}},
  };
  return list;
}

}  // namespace qtunes
