// quorvex-setup: the program's entry on the host. The command line arrives with the front ends.
#include <cstdio>

int main() {
  std::puts("quorvex-setup " QUORVEX_VERSION ": the front ends are being built.");
  return 0;
}
