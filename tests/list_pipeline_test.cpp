// The pipeline on lines a caller holds, as the window will hand it a list: the same names,
// failures and counts as the text of those lines, on every CPU; and on a file, a line or a
// master file's entry that outgrows the bound on a line.
#include "core/list_pipeline.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "core/chunk_conversion.h"
#include "tests/named_case.h"
#include "tests/scratch_folder.h"
#include "tests/test_strings.h"

namespace idn {
namespace {

using idn::test::PrintTo;
using idn::test::repeat;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

// What the pipeline handed on, with each failing line's number and where it stood.
class RecordingSink final : public ListSink {
 public:
  std::string output;
  std::vector<std::string> failures;  // "LINE@OFFSET: message"

  void write(std::string_view bytes) override { output.append(bytes); }
  void failed(const LineError& error) override {
    failures.push_back(std::to_string(error.number) + "@" + std::to_string(output.size()) + ": " +
                       error.message);
  }
  void flagged(const FlaggedName&) override { ADD_FAILURE() << "nothing is checked here"; }
  void warned(const LineWarning&) override { ADD_FAILURE() << "no zone here"; }
};

// Enough lines for several chunks, with failing ones far apart.
std::vector<std::string> manyLines() {
  std::vector<std::string> lines;
  for (std::size_t j = 0; j < 60'000; ++j) {
    lines.push_back(j == 20'000 || j == 50'000 ? "xn--9.de" : j % 7 == 0 ? "" : "xn--bcher-kva.de");
  }
  return lines;
}

// The window hands the core views of the lines it holds.
std::vector<std::string_view> viewsOf(const std::vector<std::string>& lines) {
  return {lines.begin(), lines.end()};
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text.append(line).push_back('\n');
  return text;
}

TEST(LineListPipeline, GivesWhatTheLinesAsTextGive) {
  const std::vector<std::string> lines = manyLines();
  WorkerPool pool(3);
  for (const OnError onError : {OnError::Stop, OnError::KeepGoing}) {
    for (const LineHolds holds : {LineHolds::OneName, LineHolds::Text}) {
      const ListOptions options{Direction::Decode, onError, holds};
      RecordingSink fromLines;
      const ListCounts counts = ConvertLineList(viewsOf(lines), options, pool, fromLines, "pane");

      const ConvertedChunk whole =
          ConvertLines(joined(lines), options, *MakeNameConverter(options));
      std::vector<std::string> expected;
      for (const ChunkEvent& event : whole.events) {
        const LineError& error = std::get<LineError>(event.what);
        expected.push_back(std::to_string(error.number) + "@" + std::to_string(event.outputAt) +
                           ": " + error.message);
      }
      EXPECT_TRUE(fromLines.output == whole.output) << "the output differs";
      EXPECT_EQ(fromLines.failures, expected);
      EXPECT_EQ(counts.lines, whole.counts.lines);
      EXPECT_EQ(counts.converted, whole.counts.converted);
      EXPECT_EQ(counts.failed, onError == OnError::Stop ? 1u : 2u);
    }
  }
}

// A window's text is no file: bytes that are not UTF-8 fail their line, with no offset to name.
TEST(LineListPipeline, BytesThatAreNotUtf8FailTheirLine) {
  const std::vector<std::string_view> lines = {"a.de", "b\xFF.de", "c.de"};
  WorkerPool pool(0);
  for (const LineHolds holds : {LineHolds::OneName, LineHolds::Text}) {
    RecordingSink sink;
    const ListCounts counts =
        ConvertLineList(lines, {Direction::Encode, OnError::KeepGoing, holds}, pool, sink, "pane");
    EXPECT_EQ(sink.output, "a.de\nc.de\n");
    EXPECT_THAT(sink.failures, ElementsAre(StartsWith("2@5: ")));
    EXPECT_THAT(sink.failures, ElementsAre(HasSubstr("not UTF-8")));
    EXPECT_EQ(counts.lines, 3u);
  }
}

// A window stops a conversion by throwing from its sink, then lets its lines go: no worker may
// still be reading them (under AddressSanitizer, a read after free here).
TEST(LineListPipeline, ASinkThatThrowsLeavesNoWorkerOnTheLines) {
  struct Stopped {};
  class StoppingSink final : public ListSink {
   public:
    void write(std::string_view) override { throw Stopped{}; }
    void failed(const LineError&) override {}
    void flagged(const FlaggedName&) override {}
    void warned(const LineWarning&) override {}
  };
  WorkerPool pool(4);
  for (int run = 0; run < 20; ++run) {
    auto lines = std::make_unique<std::vector<std::string>>(manyLines());
    for (std::string& line : *lines) line += std::string(40, 'a');  // out of the string itself
    StoppingSink sink;
    EXPECT_THROW(ConvertLineList(viewsOf(*lines), {Direction::Encode}, pool, sink, "pane"),
                 Stopped);
    lines.reset();
  }
}

// A zone whose "(" was never closed grew to the bound on a line and was reported as a line too
// long to hold in memory. Under a bound of a megabyte, not 256, the same holds.
struct UnendedCase {
  const char* name;
  std::string zone;
  std::string output;  // of the entries before it
  std::string where;   // after the file's name
};
constexpr std::size_t MEGABYTE = std::size_t{1} << 20;
const UnendedCase UNENDED[] = {
    {"ParenthesisNeverClosed", "a CNAME \xC3\xBC\n\n  b ( TXT\n" + repeat(" x\n", 400'000),
     "a CNAME xn--tda\n\n",
     ":3:5: unbalanced parenthesis: the \"(\" opened here is not closed within 1 MB"},
    // A fault before it on its line is what a short file names; the "(" still keeps it open.
    {"AfterAStrayParenthesis", "b ) ( TXT\n" + repeat(" x\n", 400'000), "",
     ":1: unbalanced parenthesis: the \"(\" opened here is not closed within 1 MB"},
    // One line of the bound's length is just that.
    {"OneLongLine", "a CNAME \xC3\xBC\n" + std::string(3 * MEGABYTE / 2, 'x') + "\n",
     "a CNAME xn--tda\n", ":2: the line is too long to hold in memory (1 MB read)"},
};
class ZonePastTheBound : public idn::test::ScratchFolderTest,
                         public testing::WithParamInterface<UnendedCase> {};

TEST_P(ZonePastTheBound, SaysWhatKeepsItOpenAndKeepsTheEntriesBefore) {
  const std::string path = file("names.zone", GetParam().zone);
  InputFile input(path, path);
  ListOptions options;
  options.lines = LineHolds::Zone;
  WorkerPool pool(3);
  RecordingSink sink;
  try {
    ConvertStream(input, options, pool, sink, MEGABYTE);
    ADD_FAILURE() << "no error";
  } catch (const ListFileError& error) {
    EXPECT_EQ(error.what(), path + GetParam().where);
  }
  EXPECT_EQ(sink.output, GetParam().output);
  EXPECT_THAT(sink.failures, ElementsAre());
}
INSTANTIATE_TEST_SUITE_P(Zones, ZonePastTheBound, testing::ValuesIn(UNENDED),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace idn
