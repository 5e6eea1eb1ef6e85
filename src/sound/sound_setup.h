// SPDX-License-Identifier: GPL-2.0-or-later
// The sound setup dialogue: the settings panel, its menu and the card settings sequence.
#pragma once

void TestSound();  // the whole dialogue; the screen is as it was on return
int MainMenu();    // card, port, interrupt and DMA, one menu after another
void DispSet();    // the four values of the settings panel, from the selection
