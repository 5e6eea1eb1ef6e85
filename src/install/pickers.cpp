// SPDX-License-Identifier: GPL-2.0-or-later
// The drive pickers: menu_1 for the source floppy, menu_2 for the destination hard disk.
#include "install/pickers.h"

#include <cstring>

#include "install/decimal.h"
#include "install/io.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "text/chi.h"
#include "texts/install_pickers.h"

namespace {

constexpr int kEnter = 13;
constexpr int kUp = 72, kDown = 80;
constexpr int kType144 = 4;  // BIOS drive type of a 1.44 MB floppy drive
constexpr int kMaxFloppies = 4;
constexpr int kMaxDrives = 26;
constexpr int kRowBytes = 20;
constexpr int kRowX = 280;

// The caller's buffer gets the drive's letter, then its full-width form.
void LetterOf(char* s, int drive) {
  s[0] = static_cast<char>(GetLogicName(drive));
  s[1] = 0;
  hal2all(s);
}

// Builds floppy row i anew (its letter is left in s) and draws it.
void FloppyRow(char* s, int i, int ink, int background) {
  char row[kRowBytes];
  LetterOf(s, i + 1);
  std::strcpy(row, s);
  std::strcat(row, FloppyWord);
  Chi(row, kRowX, 230 + 20 * i, ink, background);
}

// Fixed disks found by menu_2 and their row texts, built once per call.
int HdList[kMaxDrives];
int HdCount;
char HdRow[kMaxDrives][kRowBytes];

int HdLine(int line) {
  return 220 + 20 * line;
}

void HdDraw(int row, int line, int ink, int background) {
  Chi(HdRow[row], kRowX, HdLine(line), ink, background);
}

// The free space of a drive as GetHdSize reports it, in whole megabytes.
void BuildHdRow(char* s, int row) {
  char number[24];
  LetterOf(s, HdList[row]);
  std::strcpy(HdRow[row], s);
  std::strcat(HdRow[row], HdColon);
  Decimal(GetHdSize(HdList[row]), number);
  if (std::strlen(number) < 2) std::strcat(HdRow[row], " ");
  // A row holds at most 20 bytes; more digits than a disk can have are cut.
  std::strncat(HdRow[row], number, kRowBytes - 1 - 2 - std::strlen(HdRow[row]));
  std::strcat(HdRow[row], HdMb);
}

// The three lines after a move to row selected >= 2: two rows above it plain.
void HdWindow(int selected) {
  HdDraw(selected - 2, 0, 11, 14);
  HdDraw(selected - 1, 1, 11, 14);
  HdDraw(selected, 2, 12, 11);
}

}  // namespace

int menu_1(char* s) {
  int types[kMaxFloppies] = {0, 0, 0, 0};  // an unprobed drive is never 1.44 MB
  int n = GetAllDisk();
  if (n > kMaxFloppies) n = kMaxFloppies;
  for (int i = 0; i < n; ++i) types[i] = CheckA(i);
  for (int i = 0; i < n; ++i) FloppyRow(s, i, 11, 14);
  FloppyRow(s, 0, 12, 11);
  int selected = 0;
  for (;;) {
    int key = dos::getch();
    if (key == kEnter) {
      if (types[selected] == kType144) return selected;
      Chi(Need144, 252, 270, 11, 14);
      dos::getch();
      Chi("                 ", 252, 270, 14, 14);
      continue;
    }
    if (key != 0) continue;
    int scan = dos::getch();
    if (scan == kUp) {
      if (selected == 1) {
        FloppyRow(s, 1, 11, 14);
        selected = 0;
      }
      FloppyRow(s, 0, 12, 11);
    } else if (scan == kDown) {
      if (selected == 0) {
        FloppyRow(s, 0, 11, 14);
        selected = 1;
      }
      FloppyRow(s, 1, 12, 11);
    }
  }
}

int menu_2(char* s) {
  HdCount = 0;
  for (int d = 1; d <= kMaxDrives; ++d) {
    if (dos::ioctl_is_removable(static_cast<std::uint8_t>(d)).carry) continue;
    if (GetHD(d) != 0) HdList[HdCount++] = d;
  }
  // The check needs one disk with more than 6 MB; choosing one needs 6 MB.
  bool room = false;
  for (int i = 0; i < HdCount && !room; ++i) room = GetHdSize(HdList[i]) > 6;
  if (!room) {
    Chi(AllTooSmall, 260, 248, 11, 14);
    dos::getch();
    return 0;
  }
  for (int i = 0; i < HdCount; ++i) BuildHdRow(s, i);
  for (int i = 0; i < HdCount && i < 3; ++i) HdDraw(i, i, 11, 14);
  HdDraw(0, 0, 12, 11);
  int selected = 0;
  for (;;) {
    int key = dos::getch();
    if (key == kEnter) {
      if (GetHdSize(HdList[selected]) >= 6) {
        LetterOf(s, HdList[selected]);
        return 1;
      }
      Chi(TooSmall, 254, 278, 11, 14);
      dos::getch();
      Chi("                ", 254, 278, 14, 14);
      continue;
    }
    if (key != 0) continue;
    int scan = dos::getch();
    if (scan == kUp) {
      if (selected == 0) {
        HdDraw(0, 0, 12, 11);
      } else if (selected <= 2) {
        HdDraw(selected, selected, 11, 14);
        --selected;
        HdDraw(selected, selected, 12, 11);
      } else {
        --selected;
        HdWindow(selected);
      }
    } else if (scan == kDown) {
      if (selected == HdCount - 1) {
        HdDraw(selected, selected < 2 ? selected : 2, 12, 11);
      } else if (selected == 0) {
        HdDraw(0, 0, 11, 14);
        selected = 1;
        HdDraw(1, 1, 12, 11);
      } else {
        ++selected;
        HdWindow(selected);
      }
    }
  }
}
