#pragma once
// The real idnlist run through the shell, for the tests of its options: its standard output and
// error land in files of the test's scratch folder and come back with its exit status.
#include <cstddef>
#include <string>

#include "tests/scratch_folder.h"
#include "tests/shell_command.h"

namespace idn::test {

// Windows's cmd takes no variables before a command, and its code page, not a locale, decides.
#ifdef _WIN32
inline const std::string UTF8_LOCALE;
#else
inline const std::string UTF8_LOCALE = "LC_ALL=C.UTF-8 ";
#endif

// Whether the binary was built with ICU: without it the standards mode and check refuse to run.
inline constexpr bool IDNLIST_HAS_ICU = IDNLIST_ICU;

// The binary, quoted for a command line.
inline std::string idnlistCommand() { return std::string("'") + IDNLIST_PATH + "'"; }

struct IdnlistOutcome {
  int status;
  std::string out, err;
};

class IdnlistRunTest : public ScratchFolderTest {
 protected:
  // `idnlist ARGS` in a UTF-8 locale, so messages show the names as they are, with `input` on
  // standard input. A run that outlasts `seconds` ends with status 124.
  IdnlistOutcome run(const std::string& args, const std::string& input = "", int seconds = 0) {
    const std::string limit = seconds > 0 ? "timeout " + std::to_string(seconds) + " " : "";
    return capture(UTF8_LOCALE + limit + idnlistCommand() + " " + args + " < '" +
                   file("stdin", input) + "'");
  }

  // `idnlist ARGS FILE`, in the test's own locale, on a file `name` holding `text`.
  IdnlistOutcome convert(const std::string& args, const std::string& text,
                         const std::string& name = "input.txt") {
    return capture(idnlistCommand() + " " + args + " '" + file(name, text) + "'");
  }

  // The POSIX shell script `script`, in which "IDNLIST" stands for the binary, in the test's own
  // environment, with `input` on standard input; its output and error are caught unless the
  // script sends them elsewhere itself.
  IdnlistOutcome shell(std::string script, const std::string& input = "") {
    for (std::size_t at; (at = script.find("IDNLIST")) != std::string::npos;) {
      script.replace(at, 7, idnlistCommand());
    }
    return capture("{ " + script + "; } < '" + file("stdin", input) + "'");
  }

  // The command line `command`, its standard output and error caught.
  IdnlistOutcome capture(const std::string& command) {
    const std::string out = path("stdout"), err = path("stderr");
    const int status = RunShellCommand(command + " > '" + out + "' 2> '" + err + "'");
    return IdnlistOutcome{status, slurp(out), slurp(err)};
  }
};

}  // namespace idn::test
