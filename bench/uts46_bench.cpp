// The standards mode name by name on a million realistic names, on one thread, in UTF-8 as the
// list core hands names over: with the shortcut for plain lower-case names, and with every name
// through ICU, to show what the shortcut saves.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

#include "bench/name_generator.h"
#include "idna/uts46.h"
#include "tests/uts46_whole_name.h"

namespace {

using idn::Uts46;

constexpr std::size_t NAME_COUNT = 1'000'000;

struct Names {
  std::vector<std::string> unicode;
  std::vector<std::string> ace;  // what the standard mode encodes them to
};

const Names& names() {
  static const Names made = [] {
    Names n;
    n.unicode = idn::GenerateNames(NAME_COUNT);
    for (const std::string& name : n.unicode) {
      std::string ace;
      try {
        Uts46::ToAscii(name, ace);
      } catch (const idn::Uts46Error&) {
        ace = name;  // decoding refuses it again, as it would in a real list
      }
      n.ace.push_back(std::move(ace));
    }
    return n;
  }();
  return made;
}

using Convert = void (*)(std::string_view, std::string&, const idn::NameRules&);

void eachName(benchmark::State& state, Convert convert, const std::vector<std::string>& list) {
  std::string out;
  std::int64_t refused = 0;
  for (auto _ : state) {
    refused = 0;
    for (const std::string& name : list) {
      out.clear();
      try {
        convert(name, out, idn::NameRules::Uts46);
      } catch (const idn::Uts46Error&) {
        ++refused;
      }
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(list.size()));
  state.counters["refused"] = static_cast<double>(refused);
}

BENCHMARK_CAPTURE(eachName, ToAscii_Shortcut, Uts46::ToAscii, names().unicode)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(eachName, ToAscii_IcuEveryName, idn::test::IcuToAscii, names().unicode)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(eachName, ToUnicode_Shortcut, Uts46::ToUnicode, names().ace)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(eachName, ToUnicode_IcuEveryName, idn::test::IcuToUnicode, names().ace)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
