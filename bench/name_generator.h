#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace idn {

// Made-up but real-looking domain names in UTF-8, in many scripts, about 30 % of them plain
// ASCII. A given seed gives the same names on every machine and compiler, so the benchmarks
// measure the same input wherever they run.
class NameGenerator {
 public:
  static constexpr std::uint64_t DEFAULT_SEED = 20240917;
  // How one script's labels and top-level domains are made.
  struct Script;

  explicit NameGenerator(std::uint64_t seed = DEFAULT_SEED);

  // One to three labels and a top-level domain, e.g. "shop.münchen.de" or "例子.中国".
  std::string nextName();
  // One label outside ASCII, e.g. "bücher" or "東京"; the kind of label a codec encodes.
  std::string nextIdnLabel();

 private:
  std::uint64_t next();
  std::uint32_t below(std::uint32_t bound);
  bool chance(std::uint32_t percent);
  std::string_view pick(std::span<const std::string_view> list);

  const Script& pickScript(bool idnOnly);
  void pickLatinLanguage();
  std::string label(const Script& script);
  std::string topLevel(const Script& script);
  std::string words(const Script& script);
  std::string latinWord();
  std::string emojiWord(const Script& script);
  std::string extensionBWord(const Script& script);

  std::uint64_t state;
  std::uint32_t latinLanguage = 0;  // one per name, so its words and country code agree
};

// `count` names from a generator seeded with `seed`.
std::vector<std::string> GenerateNames(std::size_t count,
                                       std::uint64_t seed = NameGenerator::DEFAULT_SEED);

// The names one per line, each ending in "\n".
std::string JoinLines(const std::vector<std::string>& names);

// Single lines that make a careless codec slow, in UTF-8.
enum class HostileLine {
  Descending,      // one label of distinct characters, each lower than the one before
  Ideographs,      // one label of ideographs in random order, so insertions land all over
  ShortLabels,     // "ü.ü.ü...": as many labels as fit
  ShortAceLabels,  // "xn--tda.xn--tda...": the same, to decode
  DigitsA,         // "xn--aaa...": every digit a whole number, so decoding never stops early
  Digits9,         // "xn--999...": one number that overflows within a few digits
};

// The line of that kind, `bytes` long give or take one character.
std::string MakeHostileLine(HostileLine kind, std::size_t bytes);
// The kind named "descending", "ideographs", "short-labels", "short-ace-labels", "digits-a" or
// "digits-9"; false if there is none by that name.
bool HostileLineNamed(const std::string& name, HostileLine& kind);

// The UTF-8 form of one code point.
void AppendUtf8(char32_t codePoint, std::string& out);

}  // namespace idn
