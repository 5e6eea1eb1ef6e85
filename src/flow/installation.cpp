// The installation sequence: picture, source and destination drive, path, directory, copy.
#include "flow/installation.h"

#include "flow/main_flow.h"
#include "screen/panels.h"
#include "screen/pictures.h"
#include "screen/saved_block.h"

InstallationEnd InstallationSequence() {
  ExecFlag = 1;
  Clean();
  Showpcx3(200, 124, "game1.pcx");

  // Steps 2 to 10 join here: the source and destination drive pickers (menu_1, menu_2, the
  // latter's 0 ending the program through kEndProgram after restoring MenuSave and
  // CloseGraph), the path entry, creating or emptying the directory, and the copy.

  Clean();
  RestoreBlock(MenuSave, 154, 114);
  MenuSave = nullptr;
  InstallFlag = 1;
  return kBackToMenu;
}
