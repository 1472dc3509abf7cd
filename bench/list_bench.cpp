// The list core on a million realistic names, each direction: whole lists at once, and in pieces
// from UTF-8 to UTF-8 as idnlist streams them (everything but the reads and writes).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "batch/list_conversion.h"
#include "batch/list_file.h"
#include "batch/utf8.h"
#include "bench/name_generator.h"

namespace {

constexpr std::size_t NAME_COUNT = 1'000'000;
// What idnlist reads at a time.
constexpr std::size_t PIECE_SIZE = 1 << 18;

struct List {
  std::string unicodeBytes;
  std::string aceBytes;
  std::u16string unicode;
  std::u16string ace;
};

// Built on first use, so the codec benchmarks' smoke run does not wait for a million names.
const List& list() {
  static const List made = [] {
    List l;
    l.unicodeBytes = idn::JoinLines(idn::GenerateNames(NAME_COUNT));
    idn::AppendUtf16FromUtf8(l.unicodeBytes, l.unicode, true);
    l.ace = idn::EncodeList(l.unicode).text;
    idn::AppendUtf8FromUtf16(l.ace, l.aceBytes);
    return l;
  }();
  return made;
}

void report(benchmark::State& state, std::size_t bytes) {
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(NAME_COUNT));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

using ConvertList = idn::ListResult (*)(std::u16string_view);

void wholeList(benchmark::State& state, ConvertList convert, const std::u16string& text,
               std::size_t bytes) {
  for (auto _ : state) {
    idn::ListResult result = convert(text);
    benchmark::DoNotOptimize(result.text.data());
    if (result.error) state.SkipWithError(result.error->message.c_str());
  }
  report(state, bytes);
}

// The loop of idnlist's convertFile, on bytes in memory: decode a piece, convert its lines,
// write the names back as UTF-8.
void streamInPieces(benchmark::State& state, idn::Direction direction, const std::string& bytes) {
  std::u16string text;
  std::u16string converted;
  std::string output;
  std::vector<idn::LineError> errors;
  for (auto _ : state) {
    idn::ListFileDecoder decoder("list", "UTF-8");
    idn::ListConverter converter(direction, false);
    for (std::size_t at = 0; at < bytes.size(); at += PIECE_SIZE) {
      text.clear();
      decoder.feed(std::string_view(bytes).substr(at, PIECE_SIZE), text);
      converter.feed(text, converted, errors);
      output.clear();
      idn::AppendUtf8FromUtf16(converted, output);
      converted.clear();
      benchmark::DoNotOptimize(output.data());
    }
    text.clear();
    decoder.finish(text);
    converter.feed(text, converted, errors);
    converter.finish(converted, errors);
    if (!errors.empty()) state.SkipWithError(errors.front().message.c_str());
  }
  report(state, bytes.size());
}

// Sizes in bytes are of the list in UTF-8.
BENCHMARK_CAPTURE(wholeList, Encode, idn::EncodeList, list().unicode, list().unicodeBytes.size())
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wholeList, Decode, idn::DecodeList, list().ace, list().aceBytes.size())
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(streamInPieces, Encode, idn::Direction::Encode, list().unicodeBytes)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(streamInPieces, Decode, idn::Direction::Decode, list().aceBytes)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
