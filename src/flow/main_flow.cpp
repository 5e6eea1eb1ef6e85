// SPDX-License-Identifier: GPL-2.0-or-later
// Start-up and the main loop: title picture, glyphs, then the main menu until quit.
#include "flow/main_flow.h"

#include <cstring>

#include "flow/installation.h"
#include "install/error.h"
#include "install/menu.h"
#include "pc/graphics.h"
#include "pc/keyboard.h"
#include "pc/process.h"
#include "screen/panels.h"
#include "screen/pictures.h"
#include "screen/saved_block.h"
#include "sound/sound_setup.h"
#include "text/chi.h"
#include "texts/flow_main_flow.h"

// Sets up the screen, the title picture and the glyphs, then loops over the menu, which leads to
// the installation, the sound test or the end of the program. The buffers and flags here are
// shared with the installation sequence, which uses the path and drives and sets both flags; main
// reads the flags to decide what a later choice does. Each pass saves the menu's area anew,
// because the branch taken gives it back.
char InstallPath[18];
char DirPrefix[20];
char SourceDrive[4];
char TargetDrive[4];
int ExecFlag = 0;
int InstallFlag = 0;
void* MenuSave = nullptr;
void* DialogSave = nullptr;

namespace {

// kQuit is not compared by name: a menu result other than the first two values ends the program.
enum Choice { kStartInstallation = 0, kGameSetup = 1, kQuit = 2 };

}  // namespace

namespace program {

int main() {
  std::memset(InstallPath, 0, sizeof InstallPath);
  std::strcpy(InstallPath, "\\QEL");
  std::memset(DirPrefix, 0, sizeof DirPrefix);
  ExecFlag = 0;
  InstallFlag = 0;
  InitGraph();
  Showpcx1(0, 0, "game.pcx");
  ReadChi();
  error_set();

  for (;;) {
    MenuSave = SaveBlock(154, 114, 486, 366);
    int choice = menu();
    if (choice == kStartInstallation) {
      // The sequence has already restored MenuSave on either result, so neither path does it here.
      if (InstallationSequence() == kEndProgram) return 0;
    } else if (choice == kGameSetup) {
      if (InstallFlag) {
        RestoreBlock(MenuSave, 154, 114);
        MenuSave = nullptr;
        TestSound();
      } else {
        RunBar(220, 220, 410, 264);
        Chi(NeedInstall, 250, 235, 11, 14);
        dos::getch();
        RestoreBlock(MenuSave, 154, 114);
        MenuSave = nullptr;
      }
    } else {
      RestoreBlock(MenuSave, 154, 114);
      MenuSave = nullptr;
      CloseGraph();
      // The game replaces the program; if it cannot be started, its -1 is the status.
      if (ExecFlag) return dos::execl("qel1.exe", "qel1.exe", nullptr);
      return 0;
    }
  }
}

}  // namespace program
