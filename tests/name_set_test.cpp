#include "cli/name_set.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

namespace idn::cli {
namespace {

using Seen = NameSet::Seen;

NameKey key(std::uint32_t home, std::uint32_t rest, std::uint32_t written = 0) {
  return NameKey{{home, rest, rest ^ 0x5bd1e995u}, written};
}

// The set against a map of what was added, over many growths: for keys that fall evenly, and for
// keys made to fall on the last homes, which go past them and must be found again after each
// growth has moved them.
TEST(NameSet, FindsEveryKeyAgainOverManyGrowths) {
  struct Case {
    const char* what;
    std::uint32_t homeMask;  // the bits of the home left to chance
    std::uint32_t homeBits;  // and those set in every one
    int count;
  };
  for (const Case& c :
       {Case{"even", 0xffffffffu, 0, 300000}, Case{"on the last homes", 0x3fu, 0xffffffc0u, 20000},
        Case{"on one home", 0, 0xffffffffu, 3000}}) {
    SCOPED_TRACE(c.what);
    NameSet set;
    std::unordered_map<std::uint64_t, std::uint32_t> added;  // the writing each name came with
    std::vector<std::uint64_t> names;
    std::mt19937 random(7);
    for (int j = 0; j < c.count; ++j) {
      // A name seen before about a third of the time, now and then written otherwise.
      std::uint64_t name =
          names.empty() || random() % 3 != 0
              ? std::uint64_t{(random() & c.homeMask) | c.homeBits} << 32 | random()
              : names[random() % names.size()];
      const std::uint32_t written = random() % 4 == 0 ? 1 : 0;
      const auto found = added.find(name);
      const Seen want = found == added.end()       ? Seen::New
                        : found->second == written ? Seen::Again
                                                   : Seen::AgainOtherwiseWritten;
      ASSERT_EQ(set.add(key(name >> 32, static_cast<std::uint32_t>(name), written)), want)
          << "key " << j;
      if (found == added.end()) {
        added.emplace(name, written);
        names.push_back(name);
      }
    }
    for (const auto& [name, written] : added) {
      ASSERT_EQ(set.add(key(name >> 32, static_cast<std::uint32_t>(name), written)), Seen::Again);
    }
  }
}

}  // namespace
}  // namespace idn::cli
