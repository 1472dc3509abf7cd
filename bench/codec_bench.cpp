// The codec alone: typical labels and names one at a time, and single lines built to be slow.
//
// Per-label figures come from a stream of different labels, cycled: one label repeated stays in
// the branch predictor and flatters every codec several times over. Time is per label (or name).
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "bench/name_generator.h"
#include "codec/punycode.h"
#include "text/utf8.h"

namespace {

// Counts every heap allocation, so a benchmark can show the appending forms need none.
std::size_t allocations = 0;

}  // namespace

void* operator new(std::size_t size) {
  ++allocations;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
// Kept out of line: inlined, GCC sees free() meet a pointer from operator new and warns.
[[gnu::noinline]] void operator delete(void* memory) noexcept { std::free(memory); }
[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

using idn::Punycode;

// A power of two, so the stream wraps with a mask; large enough that the labels do not repeat
// within what a branch predictor remembers, small enough to stay in the L2 cache.
constexpr std::size_t STREAM_LENGTH = 4096;
constexpr std::size_t STREAM_MASK = STREAM_LENGTH - 1;
constexpr std::int64_t SMALLEST_LINE = 64 << 10;
constexpr std::int64_t LARGEST_LINE = 1 << 20;

std::u16string utf16(const std::string& bytes) {
  std::u16string text;
  idn::AppendUtf16FromUtf8(bytes, text, idn::Utf8Input::Whole);
  return text;
}

struct Stream {
  std::vector<std::u16string> unicode;
  std::vector<std::u16string> ace;  // for labels, the Punycode alone, without "xn--"
  std::vector<std::string> unicodeUtf8;
  std::vector<std::string> aceUtf8;
};

// The same stream in UTF-8, for the forms that take bytes.
void addUtf8(Stream& s) {
  for (std::size_t i = 0; i < s.unicode.size(); ++i) {
    s.unicodeUtf8.emplace_back();
    idn::AppendUtf8FromUtf16(s.unicode[i], s.unicodeUtf8.back());
    s.aceUtf8.emplace_back();
    idn::AppendUtf8FromUtf16(s.ace[i], s.aceUtf8.back());
  }
}

const Stream& labelStream() {
  static const Stream stream = [] {
    Stream s;
    idn::NameGenerator generator;
    for (std::size_t i = 0; i < STREAM_LENGTH; ++i) {
      s.unicode.push_back(utf16(generator.nextIdnLabel()));
      s.ace.push_back(Punycode::Encode(s.unicode.back()));
    }
    addUtf8(s);
    return s;
  }();
  return stream;
}

const Stream& nameStream() {
  static const Stream stream = [] {
    Stream s;
    for (const std::string& name : idn::GenerateNames(STREAM_LENGTH)) {
      s.unicode.push_back(utf16(name));
      s.ace.push_back(Punycode::EncodingDomain(s.unicode.back()));
    }
    addUtf8(s);
    return s;
  }();
  return stream;
}

using Convert = void (*)(std::u16string_view, std::u16string&);
using ConvertUtf8 = void (*)(std::string_view, std::string&);

// Each input 2^`repeatLog2` times in a row: 0 for the realistic stream.
template <typename Text>
void perItem(benchmark::State& state, const std::vector<Text>& inputs,
             void (*convert)(std::basic_string_view<typename Text::value_type>, Text&),
             int repeatLog2 = 0) {
  Text out;
  out.reserve(1024);
  std::size_t next = 0;
  for (auto _ : state) {
    out.clear();
    convert(inputs[(next++ >> repeatLog2) & STREAM_MASK], out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());

  // Counted on one more pass outside the timed loop, which allocates for itself now and then:
  // allocations per input, and how many of the inputs allocate at all.
  std::size_t total = 0;
  std::size_t allocating = 0;
  for (const Text& input : inputs) {
    const std::size_t before = allocations;
    out.clear();
    convert(input, out);
    total += allocations - before;
    if (allocations != before) ++allocating;
  }
  state.counters["allocs"] = static_cast<double>(total) / static_cast<double>(inputs.size());
  state.counters["allocating"] = static_cast<double>(allocating);
}

// The appending forms, by name: the bare names are overloaded.
constexpr Convert ENCODE = Punycode::Encode;
constexpr Convert DECODE = Punycode::Decode;
constexpr Convert ENCODE_DOMAIN = Punycode::EncodingDomain;
constexpr Convert DECODE_DOMAIN = Punycode::DecodingDomain;
constexpr ConvertUtf8 ENCODE_UTF8 = Punycode::Encode;
constexpr ConvertUtf8 DECODE_UTF8 = Punycode::Decode;
constexpr ConvertUtf8 ENCODE_DOMAIN_UTF8 = Punycode::EncodingDomain;
constexpr ConvertUtf8 DECODE_DOMAIN_UTF8 = Punycode::DecodingDomain;

// What a caller that holds UTF-8 pays without the UTF-8 forms: through UTF-16 and back.
template <Convert convert>
void viaUtf16(std::string_view input, std::string& out) {
  static std::u16string text, result;
  text.clear();
  result.clear();
  idn::AppendUtf16FromUtf8(input, text, idn::Utf8Input::Whole);
  convert(text, result);
  idn::AppendUtf8FromUtf16(result, out);
}

BENCHMARK_CAPTURE(perItem, EncodeLabel, labelStream().unicode, ENCODE);
BENCHMARK_CAPTURE(perItem, DecodeLabel, labelStream().ace, DECODE);
BENCHMARK_CAPTURE(perItem, EncodingDomain, nameStream().unicode, ENCODE_DOMAIN);
BENCHMARK_CAPTURE(perItem, DecodingDomain, nameStream().ace, DECODE_DOMAIN);
BENCHMARK_CAPTURE(perItem, EncodeLabelUtf8, labelStream().unicodeUtf8, ENCODE_UTF8);
BENCHMARK_CAPTURE(perItem, DecodeLabelUtf8, labelStream().aceUtf8, DECODE_UTF8);
BENCHMARK_CAPTURE(perItem, EncodingDomainUtf8, nameStream().unicodeUtf8, ENCODE_DOMAIN_UTF8);
BENCHMARK_CAPTURE(perItem, DecodingDomainUtf8, nameStream().aceUtf8, DECODE_DOMAIN_UTF8);
BENCHMARK_CAPTURE(perItem, EncodeLabelViaUtf16, labelStream().unicodeUtf8, viaUtf16<ENCODE>);
BENCHMARK_CAPTURE(perItem, DecodeLabelViaUtf16, labelStream().aceUtf8, viaUtf16<DECODE>);

// The experiment behind the per-label floor: the same labels, each 64 times in a row, so the
// branch predictor learns every one. What the realistic stream costs beyond this is the price of
// the branches its data decides: how many digits a number takes, how many numbers a label holds,
// which characters repeat.
constexpr int LEARNED = 6;
BENCHMARK_CAPTURE(perItem, EncodeLabelLearned, labelStream().unicode, ENCODE, LEARNED);
BENCHMARK_CAPTURE(perItem, DecodeLabelLearned, labelStream().ace, DECODE, LEARNED);
BENCHMARK_CAPTURE(perItem, EncodeLabelUtf8Learned, labelStream().unicodeUtf8, ENCODE_UTF8, LEARNED);
BENCHMARK_CAPTURE(perItem, DecodeLabelUtf8Learned, labelStream().aceUtf8, DECODE_UTF8, LEARNED);

// A label of `kind` whose ACE form is about `bytes` long. For the descending run, decoding it
// inserts every character at the very front of the label.
std::u16string aceLine(idn::HostileLine kind, std::size_t bytes) {
  std::size_t unicodeBytes = bytes;
  std::u16string ace = u"xn--" + Punycode::Encode(utf16(idn::MakeHostileLine(kind, unicodeBytes)));
  // Digits per character grow only slowly with the length, so one correction lands close.
  unicodeBytes = unicodeBytes * bytes / ace.size();
  return u"xn--" + Punycode::Encode(utf16(idn::MakeHostileLine(kind, unicodeBytes)));
}

enum class Input {
  Descending,
  FrontInsertions,
  Ideographs,
  IdeographsAce,
  DigitsA,
  Digits9,
  ShortLabels,
  ShortAceLabels
};

// Built on first use and kept, so a filtered run builds only what it measures.
const std::u16string& hostileInput(Input input, std::size_t bytes) {
  static std::map<std::pair<Input, std::size_t>, std::u16string> made;
  auto [place, fresh] = made.try_emplace({input, bytes});
  if (!fresh) return place->second;
  std::u16string& line = place->second;
  switch (input) {
    case Input::Descending:
      line = utf16(idn::MakeHostileLine(idn::HostileLine::Descending, bytes));
      break;
    case Input::FrontInsertions:
      line = aceLine(idn::HostileLine::Descending, bytes);
      break;
    case Input::Ideographs:
      line = utf16(idn::MakeHostileLine(idn::HostileLine::Ideographs, bytes));
      break;
    case Input::IdeographsAce:
      line = aceLine(idn::HostileLine::Ideographs, bytes);
      break;
    case Input::DigitsA:
      line = utf16(idn::MakeHostileLine(idn::HostileLine::DigitsA, bytes));
      break;
    case Input::Digits9:
      line = utf16(idn::MakeHostileLine(idn::HostileLine::Digits9, bytes));
      break;
    case Input::ShortLabels:
      line = utf16(idn::MakeHostileLine(idn::HostileLine::ShortLabels, bytes));
      break;
    case Input::ShortAceLabels:
      line = utf16(idn::MakeHostileLine(idn::HostileLine::ShortAceLabels, bytes));
      break;
  }
  return line;
}

// One whole line per iteration; `failing` lines must throw, every other line must convert.
void hostileLine(benchmark::State& state, Input input, Convert convert, bool failing = false) {
  const auto bytes = static_cast<std::size_t>(state.range(0));
  const std::u16string& line = hostileInput(input, bytes);
  std::u16string out;
  try {
    convert(line, out);
    if (failing) {
      state.SkipWithError("the line converted, but it should have failed");
      return;
    }
  } catch (const idn::PunycodeError& error) {
    if (!failing) {
      state.SkipWithError(error.what());
      return;
    }
  }
  for (auto _ : state) {
    out.clear();
    try {
      convert(line, out);
    } catch (const idn::PunycodeError&) {
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetComplexityN(static_cast<std::int64_t>(bytes));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
  // A label, not a counter: the suite's CSV wants the same counters in every row.
  state.SetLabel(std::to_string(line.size()) + " UTF-16 units");
}

// Line lengths in bytes of UTF-8 (Unicode lines) or of ASCII (ACE lines).
void lineSizes(benchmark::internal::Benchmark* benchmark) {
  // Every doubling, so the suite fits the growth over five sizes rather than judging two.
  benchmark->RangeMultiplier(2)
      ->Range(SMALLEST_LINE, LARGEST_LINE)
      ->Unit(benchmark::kMillisecond)
      ->Complexity(benchmark::oNLogN);
}
BENCHMARK_CAPTURE(hostileLine, EncodeDescending, Input::Descending, ENCODE_DOMAIN)
    ->Apply(lineSizes);
BENCHMARK_CAPTURE(hostileLine, DecodeFrontInsertions, Input::FrontInsertions, DECODE_DOMAIN)
    ->Apply(lineSizes);
BENCHMARK_CAPTURE(hostileLine, EncodeIdeographs, Input::Ideographs, ENCODE_DOMAIN)
    ->Apply(lineSizes);
BENCHMARK_CAPTURE(hostileLine, DecodeIdeographs, Input::IdeographsAce, DECODE_DOMAIN)
    ->Apply(lineSizes);
BENCHMARK_CAPTURE(hostileLine, DecodeDigitsA, Input::DigitsA, DECODE_DOMAIN)->Apply(lineSizes);
BENCHMARK_CAPTURE(hostileLine, DecodeDigits9, Input::Digits9, DECODE_DOMAIN, true)
    ->Apply(lineSizes);
BENCHMARK_CAPTURE(hostileLine, EncodeShortLabels, Input::ShortLabels, ENCODE_DOMAIN)
    ->Apply(lineSizes);
BENCHMARK_CAPTURE(hostileLine, DecodeShortLabels, Input::ShortAceLabels, DECODE_DOMAIN)
    ->Apply(lineSizes);

}  // namespace

BENCHMARK_MAIN();
