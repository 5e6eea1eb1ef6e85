// SPDX-License-Identifier: GPL-2.0-or-later
// The floor of a start-up: a C++ program that does nothing, built with the program's flags.
int main() {
  return 0;
}
