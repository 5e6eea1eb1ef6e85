// SPDX-License-Identifier: GPL-2.0-or-later
// The installation sequence: picture, source and destination drive, path, directory, copy.
#include "flow/installation.h"

#include <cstring>

#include "flow/main_flow.h"
#include "install/copy.h"
#include "install/edit.h"
#include "install/files.h"
#include "install/pickers.h"
#include "pc/dir.h"
#include "pc/graphics.h"
#include "pc/keyboard.h"
#include "screen/panels.h"
#include "screen/pictures.h"
#include "screen/saved_block.h"
#include "text/chi.h"
#include "texts/flow_installation.h"

namespace {

// The label, then the path in full width: characters without a full-width form leave their
// 16-pixel slot empty.
void ShowPath(const char* label) {
  // Answering no to the overwrite question can bring a second path here, so the field is cleared
  // before the new characters are drawn.
  Fill(220, 220, 400, 240, 14);
  Chi(label, 180, 214, 11, 14);
  for (int i = 0; InstallPath[i] != 0; ++i) {
    char one[4] = {InstallPath[i], 0, 0, 0};
    hal2all(one);
    Chi(one, 220 + 16 * i, 214, 11, 14);
  }
}

// Creates each leading part of the path, then the whole path; only the last creation counts.
bool MakeDirectories() {
  std::memset(DirPrefix, 0, sizeof DirPrefix);
  DirPrefix[0] = InstallPath[0];
  // Starting at 1 steps over a leading backslash, so mkdir is not called with an empty name. For
  // \QEL\A the separator at index 4 ends the prefix as \QEL, which is created; the backslash then
  // goes back in and the call after the loop creates \QEL\A.
  int i = 1;
  for (; InstallPath[i] != 0; ++i) {
    if (InstallPath[i] == '\\') {
      DirPrefix[i] = 0;
      // A leading part may exist already, so a failure here does not stop the loop.
      dos::mkdir(DirPrefix);
    }
    DirPrefix[i] = InstallPath[i];
  }
  DirPrefix[i] = 0;
  return dos::mkdir(DirPrefix) == 0;
}

// A yes/no answer: Y, y, N or n; other keys are ignored.
bool AnswerYes() {
  for (;;) {
    int key = dos::getch();
    if (key == 'Y' || key == 'y') return true;
    if (key == 'N' || key == 'n') return false;
  }
}

// The dialogues share the one DialogSave, so they cannot nest: CloseDialogue has to run before the
// next save, and it must restore at the same corner, (230, 170).
void AskInDialogue(const char* question, int x) {
  DialogSave = SaveBlock(230, 170, 410, 310);
  MenuBar1(239, 179, 401, 301);
  Chi(question, x, 190, 11, 14);
}

void CloseDialogue() {
  RestoreBlock(DialogSave, 230, 170);
  DialogSave = nullptr;
}

}  // namespace

InstallationEnd InstallationSequence() {
  ExecFlag = 1;
  Clean();
  Showpcx3(200, 124, "game1.pcx");

  AskInDialogue(AskSource, 255);
  menu_1(SourceDrive);
  CloseDialogue();
  // Drawn only after CloseDialogue: (270, 174) lies inside the saved area, and the restore would
  // wipe the text out.
  Chi(SourceLabel, 180, 174, 11, 14);
  Chi(SourceDrive, 270, 174, 11, 14);

  AskInDialogue(AskTarget, 255);
  int status = menu_2(TargetDrive);
  CloseDialogue();
  if (status == 0) {
    // The graphics screen is closed here, so main only returns 0; the game is not started although
    // ExecFlag is set.
    RestoreBlock(MenuSave, 154, 114);
    MenuSave = nullptr;
    CloseGraph();
    return kEndProgram;
  }
  Fill(240, 220, 400, 240, 14);
  Chi(TargetLabel, 180, 194, 11, 14);
  Chi(TargetDrive, 270, 194, 11, 14);
  // The letter's second Big5 byte gives the drive: full-width C is A2 D1, and 209 - 110 = 99,
  // which is 'c'. This comes before the loop because a path such as \QEL names no drive and is
  // taken on the current one.
  ChangeDisk(static_cast<char>(static_cast<unsigned char>(TargetDrive[1]) - 110));

  for (;;) {
    AskInDialogue(AskPath, 280);
    menu_3(InstallPath);
    CloseDialogue();
    // chdir doubles as the test for an existing directory; when it succeeds, that directory is
    // already the current one.
    if (dos::chdir(InstallPath) != 0) {
      if (!MakeDirectories()) {
        DialogSave = SaveBlock(230, 200, 410, 300);
        MenuBar2(240, 230, 390, 270);
        Chi(PathFailed, 252, 244, 11, 14);
        dos::getch();
        RestoreBlock(DialogSave, 230, 200);
        DialogSave = nullptr;
        continue;
      }
      ShowPath(PathLabelNew);
      ReInstall(SourceDrive, TargetDrive, InstallPath);
      // Enters the new directory, as the test above did for an old one; main later starts qel1.exe
      // by its bare name.
      dos::chdir(InstallPath);
      break;
    }
    ShowPath(PathLabelOld);
    DialogSave = SaveBlock(180, 200, 470, 300);
    MenuBar2(190, 230, 450, 270);
    Chi(AskOverwrite, 202, 244, 11, 14);
    bool overwrite = AnswerYes();
    RestoreBlock(DialogSave, 180, 200);
    DialogSave = nullptr;
    // Nothing has been deleted at this point; the path question comes back with InstallPath as
    // last edited.
    if (!overwrite) continue;
    DialogSave = SaveBlock(200, 200, 420, 300);
    RunBar(230, 210, 410, 246);
    Chi(Deleting, 260, 220, 11, 14);
    DelFile(TargetDrive, InstallPath);
    RestoreBlock(DialogSave, 200, 200);
    DialogSave = nullptr;
    ReInstall(SourceDrive, TargetDrive, InstallPath);
    break;
  }

  Clean();
  RestoreBlock(MenuSave, 154, 114);
  MenuSave = nullptr;
  InstallFlag = 1;
  return kBackToMenu;
}
