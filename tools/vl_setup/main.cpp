// Placeholder until the set-up program is written: it only says so.
#include <cstdio>

int main() {
  std::fputs("vl_setup: the set-up program is not built yet; write VEXALORN.CFG by hand.\n", stderr);
  return 1;
}
