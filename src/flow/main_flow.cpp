// Start-up and the main flow. The menu and the dialogues join as they are built.
#include "flow/main_flow.h"

#include "pc/graphics.h"
#include "pc/keyboard.h"

void InitGraph() {
  int driver = bgi::DETECT, mode = 0;
  bgi::initgraph(&driver, &mode, "");
}

void CloseGraph() {
  bgi::closegraph();
}

namespace program {

int main() {
  InitGraph();
  dos::getch();
  CloseGraph();
  return 0;
}

}  // namespace program
