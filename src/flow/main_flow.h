// The program's own entry and its two screen wrappers.
#pragma once

namespace program {
// The system's main: runs the whole program and returns its exit status.
int main();
}  // namespace program

void InitGraph();
void CloseGraph();
