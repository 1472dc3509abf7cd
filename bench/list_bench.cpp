// The list core on a million realistic names, each direction: whole lists at once, and in pieces
// from UTF-8 to UTF-8 as idnlist streams them (everything but the reads and writes).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "bench/name_generator.h"
#include "core/chunk_conversion.h"
#include "files/list_file.h"
#include "tests/whole_list.h"
#include "text/utf8.h"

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

// Built on first use: listing or filtering the benchmarks need not wait for a million names.
const List& list() {
  static const List made = [] {
    List l;
    l.unicodeBytes = idn::JoinLines(idn::GenerateNames(NAME_COUNT));
    idn::AppendUtf16FromUtf8(l.unicodeBytes, l.unicode, idn::Utf8Input::Whole);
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

// What idnlist does with each chunk, on one thread and without the reads and writes: check a
// piece of UTF-8, split off its whole lines, convert them to UTF-8 names.
void streamInPieces(benchmark::State& state, idn::Direction direction, const std::string& bytes) {
  const idn::ListOptions options{direction, idn::OnError::Stop};
  const std::unique_ptr<idn::NameConverter> names = idn::MakeNameConverter(options);
  std::string text;
  const auto convert = [&](std::size_t end) {
    const idn::ConvertedChunk chunk =
        idn::ConvertLines(std::string_view(text).substr(0, end), options, *names);
    if (chunk.counts.failed > 0) state.SkipWithError("a name failed");
    benchmark::DoNotOptimize(chunk.output.data());
    text.erase(0, end);
  };
  for (auto _ : state) {
    idn::ListFileDecoder decoder("list", "UTF-8");
    for (std::size_t at = 0; at < bytes.size(); at += PIECE_SIZE) {
      decoder.feed(std::string_view(bytes).substr(at, PIECE_SIZE), text);
      convert(text.rfind('\n') + 1);
    }
    decoder.finish(text);
    convert(text.size());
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
