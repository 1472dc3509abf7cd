// make_names: writes the inputs of the whole-process benchmarks in UTF-8.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bench/name_generator.h"

namespace {

constexpr std::string_view USAGE =
    "Usage: make_names COUNT FILE [SEED]     COUNT generated names, one per line\n"
    "       make_names --line KIND BYTES FILE  one hostile line: descending, ideographs,\n"
    "                                          short-labels, short-ace-labels, digits-a, "
    "digits-9\n";

// Accepts a text only when strtoull consumed all of it: "12x" stops at the x and is refused, and
// the empty text is refused by the first test. The value is overwritten even on refusal.
bool parseCount(const char* text, unsigned long long& value) {
  char* end = nullptr;
  value = std::strtoull(text, &end, 10);
  return *text != '\0' && *end == '\0';
}

int usage() {
  std::fwrite(USAGE.data(), 1, USAGE.size(), stderr);
  return 2;
}

class Output {
 public:
  explicit Output(const char* path)
      : path(path), file(std::string_view(path) == "-" ? stdout : std::fopen(path, "wb")) {}

  bool ok() const { return file != nullptr && !failed; }
  // After one failed write the later ones do nothing, so callers need not check each call; close
  // reports the failure.
  void write(std::string_view bytes) {
    if (ok() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) failed = true;
  }
  // Returns the exit status, having said what went wrong.
  int close() {
    // Buffered bytes may reach the disk only here, so a full disk can first show in fclose.
    if (file && std::fclose(file) != 0) failed = true;
    if (file && !failed) return 0;
    std::perror(path);
    return 2;
  }

 private:
  const char* path;
  std::FILE* file;
  bool failed = false;
};

}  // namespace

int main(int argc, char** argv) {
  unsigned long long number = 0;
  if (argc == 5 && std::string_view(argv[1]) == "--line") {
    idn::HostileLine kind;
    // The kind is set only when its name is known, and the || returns before anything reads it
    // otherwise.
    if (!idn::HostileLineNamed(argv[2], kind) || !parseCount(argv[3], number)) return usage();
    Output out(argv[4]);
    out.write(idn::MakeHostileLine(kind, number));
    out.write("\n");
    return out.close();
  }
  if (argc < 3 || argc > 4 || !parseCount(argv[1], number)) return usage();
  unsigned long long seed = idn::NameGenerator::DEFAULT_SEED;
  if (argc == 4 && !parseCount(argv[3], seed)) return usage();

  // Opened after all arguments have parsed, since "wb" empties an existing file.
  Output out(argv[2]);
  idn::NameGenerator generator(seed);
  std::string chunk;
  for (unsigned long long i = 0; i < number && out.ok(); ++i) {
    chunk += generator.nextName();
    chunk += '\n';
    // Written in pieces, so a list of any length needs no more memory than a short one.
    if (chunk.size() >= (1 << 20)) {
      out.write(chunk);
      chunk.clear();
    }
  }
  // The rest, shorter than 1 MiB; for a count of 0 it is empty and so is the output.
  out.write(chunk);
  return out.close();
}
