// The pipeline on lines a caller holds, as the window will hand it a list: the same names,
// failures and counts as the text of those lines, on every CPU.
#include "core/list_pipeline.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "core/chunk_conversion.h"

namespace idn {
namespace {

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

}  // namespace
}  // namespace idn
