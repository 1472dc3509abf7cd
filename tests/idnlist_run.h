#pragma once
// The real idnlist in a UTF-8 locale, for the tests of its options.
#include <string>

#include "tests/scratch_folder.h"
#include "tests/shell_command.h"

namespace idn::test {

struct IdnlistOutcome {
  int status;
  std::string out, err;
};

class IdnlistRunTest : public ScratchFolderTest {
 protected:
  // `idnlist ARGS` with `input` on standard input, so messages show the names as they are.
  IdnlistOutcome run(const std::string& args, const std::string& input) {
    const std::string in = file("stdin", input);
    const std::string out = path("stdout"), err = path("stderr");
    const int status = RunShellCommand("LC_ALL=C.UTF-8 '" + std::string(IDNLIST_PATH) + "' " +
                                       args + " < '" + in + "' > '" + out + "' 2> '" + err + "'");
    return IdnlistOutcome{status, slurp(out), slurp(err)};
  }
};

}  // namespace idn::test
