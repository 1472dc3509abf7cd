// Messages on standard error beside the lines on standard output, through the real idnlist: on
// one file (2>&1) each message stands where its line stands; on two files each holds what it
// held when they were one, whether idnlist writes them in pieces or whole.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/scratch_folder.h"
#include "tests/shell_command.h"

namespace {

using testing::HasSubstr;
using testing::StartsWith;

// Long enough for several chunks of the file: a message placed by its chunk rather than by its
// line would show.
constexpr int LINES = 60000;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class IdnlistStreams : public idn::test::ScratchFolderTest {
 protected:
  // Every third line fails to decode; with -k each line of the list leaves one line of output or
  // one message.
  void SetUp() override {
    ScratchFolderTest::SetUp();
    std::string list;
    for (int j = 1; j <= LINES; ++j) {
      list += (j % 3 == 0 ? "xn--a!b" : "name") + std::to_string(j) + ".de\n";
    }
    input = file("list.txt", list);
  }

  int run(const std::string& redirections) {
    return idn::test::RunShellCommand("'" + std::string(IDNLIST_PATH) + "' decode -k '" + input +
                                      "' " + redirections);
  }

  std::string input;
};

TEST_F(IdnlistStreams, OnOneFileEachMessageStandsWhereItsLineStands) {
  const std::string both = path("both.txt");
  std::vector<std::string> redirections = {"> '" + both + "' 2>&1"};
#ifndef _WIN32
  redirections.push_back("2>&1 | cat > '" + both + "'");  // one pipe
#endif
  for (const std::string& redirection : redirections) {
    SCOPED_TRACE(redirection);
    run(redirection);
    const std::vector<std::string> lines = linesOf(slurp(both));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(LINES));
    for (int j = 1; j <= LINES; ++j) {
      const std::string& line = lines[j - 1];
      if (j % 3 == 0) {
        ASSERT_THAT(line, StartsWith("idnlist: "));
        ASSERT_THAT(line, HasSubstr("list.txt:" + std::to_string(j) + ": "));
      } else {
        ASSERT_EQ(line, "name" + std::to_string(j) + ".de");
      }
    }
  }
}

TEST_F(IdnlistStreams, OnTwoFilesEachHoldsWhatItHeldOnOne) {
  const std::string both = path("both.txt"), out = path("out.txt"), err = path("err.txt");
  EXPECT_EQ(run("> '" + both + "' 2>&1"), 1);
  EXPECT_EQ(run("> '" + out + "' 2> '" + err + "'"), 1);
  std::string names, messages;
  for (const std::string& line : linesOf(slurp(both))) {
    (line.starts_with("idnlist: ") ? messages : names) += line + "\n";
  }
  EXPECT_EQ(slurp(out), names);
  EXPECT_EQ(slurp(err), messages);
  EXPECT_EQ(linesOf(messages).size(), static_cast<std::size_t>(LINES / 3));
}

}  // namespace
