// px719-manpage FILE DATE: writes the manual page px719(6), made from the
// command-line table that --help prints, dated DATE (YYYY-MM-DD).
#include <cstdio>
#include <fstream>

#include "shell/command_line.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: px719-manpage FILE DATE\n");
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << px::ManualPage(argv[2]);
  out.close();
  if (!out) {
    std::fprintf(stderr, "px719-manpage: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
