// Writes the shell completion scripts at build time: idnlist_completions bash|zsh|fish FILE.
#include <cstdio>
#include <fstream>

#include "cli/shell_completions.h"

int main(int argc, char** argv) {
  const auto shell = argc == 3 ? idn::cli::ShellNamed(argv[1]) : std::nullopt;
  if (!shell) {
    std::fputs("usage: idnlist_completions bash|zsh|fish FILE\n", stderr);
    return 2;
  }
  std::ofstream out(argv[2], std::ios::binary);
  out << idn::cli::CompletionScript(*shell);
  out.close();
  if (!out) {
    std::fprintf(stderr, "idnlist_completions: cannot write %s\n", argv[2]);
    return 2;
  }
  return 0;
}
