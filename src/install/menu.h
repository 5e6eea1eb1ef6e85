// SPDX-License-Identifier: GPL-2.0-or-later
// The main menu: start installation, game setup, quit.
#pragma once

// Draws the menu inside (154, 114)-(486, 366) and returns the item chosen with Enter:
// 0 start installation, 1 game setup, 2 quit.
int menu();
