// Holds a file as another program would, for end-to-end runs: prints "held"
// once the file is held and lets it go when its standard input ends.
#include <cstdio>

#include "file_holder.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: kalvoran-hold-file PATH\n", stderr);
    return 2;
  }
  const kalvoran::testing::FileHolder holder(argv[1]);
  if (!holder.Held()) {
    std::fprintf(stderr, "cannot hold %s\n", argv[1]);
    return 1;
  }
  std::puts("held");
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  return 0;
}
