/*
 * Builds repeatable benchmark input: pseudo-random domain names in mixed scripts, and single long
 * lines of a chosen shape. A generator's random decisions all draw from one 64-bit state, so the
 * seed and the order of the draws fix the whole sequence. For a name, a row of SCRIPTS is chosen
 * by weight, a Latin language is fixed, each label is built the way the row says, and a top level
 * ends it. A lone IDN label takes the same path without the ASCII row. The long lines need no
 * generator object.
 */
#include "bench/name_generator.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <string_view>
#include <utility>

#include "bench/name_words.h"

namespace idn {

namespace {

using namespace name_words;

using List = std::span<const std::string_view>;

// Syllables by language, so a word mixes the letters of one language only.
struct Language {
  List syllables;
  List topLevels;
};

constexpr Language LATIN_LANGUAGES[] = {
    {GERMAN_SYLLABLES, GERMAN_TLDS},
    {FRENCH_SYLLABLES, FRENCH_TLDS},
    {VIETNAMESE_SYLLABLES, VIETNAMESE_TLDS},
    {IBERIAN_SYLLABLES, IBERIAN_TLDS},
    {CENTRAL_AND_NORTHERN_SYLLABLES, CENTRAL_AND_NORTHERN_TLDS}};

// How a script's labels are made.
enum class Build { Words, Latin, Emoji, ExtensionB };

// splitmix64: tiny, and unlike the standard distributions it gives the same sequence everywhere.
std::uint64_t splitMix(std::uint64_t& state) {
  // The step is odd, so the state runs through all 2^64 values before it repeats; the lines below
  // only scramble the copy that is returned.
  std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

bool isAscii(std::string_view text) {
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up are negative, and without the cast they would pass
    // as ASCII.
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

// The Latin row has empty lists and zero counts, as its syllables and top levels come from
// LATIN_LANGUAGES. It must not reach words(), where pick would index an empty list.
struct NameGenerator::Script {
  std::uint32_t percent;  // of all names; together roughly a registry's mixed list
  Build build;
  List words;
  std::uint32_t fewestWords;
  std::uint32_t mostWords;
  std::uint32_t morePercent;    // chance of each word after the fewest, up to the most
  std::uint32_t hyphenPercent;  // chance of a hyphen between two words
  std::uint32_t digitsPercent;  // chance of a number at the end
  List topLevels;
  List idnTopLevels;  // taken a third of the time, where the script has them
};

namespace {

using Script = NameGenerator::Script;

// Plain ASCII first: an IDN label is picked from the others.
constexpr Script SCRIPTS[] = {
    {30, Build::Words, ASCII_WORDS, 1, 3, 60, 15, 15, ASCII_TLDS, {}},
    {16, Build::Latin, {}, 0, 0, 0, 0, 0, {}, {}},
    {12, Build::Words, CHINESE_WORDS, 1, 4, 60, 0, 0, CHINESE_TLDS, CHINESE_IDN_TLDS},
    {7, Build::Words, JAPANESE_WORDS, 2, 3, 50, 0, 0, JAPANESE_TLDS, JAPANESE_IDN_TLDS},
    {5, Build::Words, KOREAN_WORDS, 1, 3, 60, 0, 0, KOREAN_TLDS, KOREAN_IDN_TLDS},
    {9, Build::Words, CYRILLIC_WORDS, 1, 2, 35, 30, 3, CYRILLIC_TLDS, CYRILLIC_IDN_TLDS},
    {3, Build::Words, GREEK_WORDS, 1, 2, 30, 0, 0, GREEK_TLDS, GREEK_IDN_TLDS},
    {4, Build::Words, ARABIC_WORDS, 1, 2, 40, 0, 10, ARABIC_TLDS, ARABIC_IDN_TLDS},
    {2, Build::Words, HEBREW_WORDS, 1, 2, 40, 0, 0, HEBREW_TLDS, HEBREW_IDN_TLDS},
    {3, Build::Words, THAI_WORDS, 1, 2, 35, 0, 0, THAI_TLDS, THAI_IDN_TLDS},
    {4, Build::Words, DEVANAGARI_WORDS, 1, 2, 35, 0, 0, DEVANAGARI_TLDS, DEVANAGARI_IDN_TLDS},
    {3, Build::Emoji, EMOJI, 1, 3, 50, 0, 0, EMOJI_TLDS, {}},
    {2, Build::ExtensionB, EXTENSION_B_COMPANIONS, 1, 1, 0, 0, 0, CHINESE_TLDS, CHINESE_IDN_TLDS},
};

}  // namespace

NameGenerator::NameGenerator(std::uint64_t seed) : state(seed) {}

std::uint64_t NameGenerator::next() { return splitMix(state); }

// Scales the upper 32 bits of a draw to 0..bound-1 without a division: an upper half of 0x80000000
// with bound 100 gives 50. Both factors are below 2^32, so the product fits 64 bits.
std::uint32_t NameGenerator::below(std::uint32_t bound) {
  return static_cast<std::uint32_t>(((next() >> 32) * bound) >> 32);
}

// Draws a number even for 0 percent, so changing a percentage in the table to or from 0 leaves the
// number of draws in this call alone.
bool NameGenerator::chance(std::uint32_t percent) { return below(100) < percent; }

// The list must not be empty: below(0) gives 0, which would index past its end.
std::string_view NameGenerator::pick(std::span<const std::string_view> list) {
  return list[below(static_cast<std::uint32_t>(list.size()))];
}

const NameGenerator::Script& NameGenerator::pickScript(bool idnOnly) {
  // Starting the roll at the first row's weight makes that row impossible, which is why plain
  // ASCII has to stay first in SCRIPTS.
  const std::uint32_t skip = idnOnly ? SCRIPTS[0].percent : 0;
  std::uint32_t roll = skip + below(100 - skip);
  for (const Script& script : SCRIPTS) {
    // The weights add up to 100, so some row takes every roll. A roll of 50 becomes 20 after the
    // first row and 4 after the second, and 4 < 12 picks the Chinese row.
    if (roll < script.percent) return script;
    roll -= script.percent;
  }
  return SCRIPTS[0];
}

// Drawn once per name, before its labels, so that latinWord and topLevel agree on the language. It
// is drawn for other scripts too.
void NameGenerator::pickLatinLanguage() {
  latinLanguage = below(static_cast<std::uint32_t>(std::size(LATIN_LANGUAGES)));
}

std::string NameGenerator::words(const Script& script) {
  std::string word(pick(script.words));
  for (std::uint32_t count = 1; count < script.mostWords; ++count) {
    // Words up to the fewest are added without a draw, and the first failed chance ends the label.
    // With 2 to 3 words at 50 percent, the second is certain and the third comes half the time.
    if (count >= script.fewestWords && !chance(script.morePercent)) break;
    if (chance(script.hyphenPercent)) word += '-';
    word += pick(script.words);
  }
  if (chance(script.digitsPercent)) word += std::to_string(below(1000));
  return word;
}

std::string NameGenerator::latinWord() {
  const List syllables = LATIN_LANGUAGES[latinLanguage].syllables;
  std::string word;
  const std::uint32_t count = 2 + below(3);
  for (std::uint32_t i = 0; i < count; ++i) word += pick(syllables);
  // Keep the label worth encoding: a syllable mix that came out plain ASCII gets one more.
  while (isAscii(word)) word += pick(syllables);
  if (chance(20)) {
    if (chance(30)) word += '-';
    word += pick(ASCII_WORDS);
  }
  return word;
}

std::string NameGenerator::emojiWord(const Script& script) {
  std::string word;
  if (chance(30)) word += pick(ASCII_WORDS);
  word += words(script);
  if (chance(25)) word += pick(ASCII_WORDS);
  return word;
}

std::string NameGenerator::extensionBWord(const Script& script) {
  std::string word;
  // Every code point from U+20000 to U+2A6DD is an assigned ideograph.
  const auto rare = [this] { return static_cast<char32_t>(0x20000 + below(0xA6DE)); };
  // Added first and unconditionally, so each such label holds at least one four-byte code point.
  AppendUtf8(rare(), word);
  if (chance(30)) AppendUtf8(rare(), word);
  word += pick(script.words);
  if (chance(40)) word += pick(CHINESE_WORDS);
  return word;
}

std::string NameGenerator::label(const Script& script) {
  switch (script.build) {
    case Build::Words:
      return words(script);
    case Build::Latin:
      return latinWord();
    case Build::Emoji:
      return emojiWord(script);
    case Build::ExtensionB:
      return extensionBWord(script);
  }
  return words(script);
}

std::string NameGenerator::topLevel(const Script& script) {
  if (script.build == Build::Latin)
    return std::string(pick(LATIN_LANGUAGES[latinLanguage].topLevels));
  // The emptiness test comes first, so a script without such a list draws no number here.
  if (!script.idnTopLevels.empty() && chance(35)) return std::string(pick(script.idnTopLevels));
  return std::string(pick(script.topLevels));
}

std::string NameGenerator::nextName() {
  const Script& script = pickScript(false);
  pickLatinLanguage();
  const std::uint32_t roll = below(100);
  // Rolls 0-49 give one label, 50-87 two and 88-99 three, the top level not counted.
  const std::uint32_t labels = roll < 50 ? 1 : roll < 88 ? 2 : 3;
  std::string name;
  for (std::uint32_t i = 0; i < labels; ++i) {
    // "www." and the like stay ASCII whatever the name's script.
    if (i == 0 && labels > 1 && chance(40)) {
      name += pick(ASCII_EXTRA_LABELS);
    } else {
      name += label(script);
    }
    name += '.';
  }
  name += topLevel(script);
  return name;
}

std::string NameGenerator::nextIdnLabel() {
  const Script& script = pickScript(true);
  pickLatinLanguage();
  return label(script);
}

// The same seed gives the same names, and a shorter list is the beginning of a longer one.
std::vector<std::string> GenerateNames(std::size_t count, std::uint64_t seed) {
  NameGenerator generator(seed);
  std::vector<std::string> names;
  names.reserve(count);
  for (std::size_t i = 0; i < count; ++i) names.push_back(generator.nextName());
  return names;
}

// Each name gets its newline, the last one too; the size is summed first so the text is allocated
// once.
std::string JoinLines(const std::vector<std::string>& names) {
  std::size_t size = 0;
  for (const std::string& name : names) size += name.size() + 1;
  std::string text;
  text.reserve(size);
  for (const std::string& name : names) {
    text += name;
    text += '\n';
  }
  return text;
}

std::string MakeHostileLine(HostileLine kind, std::size_t bytes) {
  std::string line;
  line.reserve(bytes + 8);
  switch (kind) {
    case HostileLine::Descending: {
      // Four bytes each; U+10000 upwards holds enough distinct code points for any size here.
      char32_t point = 0x10000 + static_cast<char32_t>(bytes / 4);
      while (line.size() < bytes && point > 0x10000) AppendUtf8(--point, line);
      break;
    }
    case HostileLine::Ideographs: {
      std::uint64_t state = NameGenerator::DEFAULT_SEED;
      while (line.size() < bytes) {
        // Code points from U+4E00 to U+9FFF take three bytes each, so the line can pass the wanted
        // size by up to two.
        AppendUtf8(0x4E00 + static_cast<char32_t>((splitMix(state) >> 32) % 0x5200), line);
      }
      break;
    }
    case HostileLine::ShortLabels:
      line = "ü";
      while (line.size() + 3 <= bytes) line += ".ü";
      break;
    case HostileLine::ShortAceLabels:
      line = "xn--tda";
      while (line.size() + 8 <= bytes) line += ".xn--tda";
      break;
    case HostileLine::DigitsA:
    case HostileLine::Digits9:
      line = "xn--";
      // The test keeps the unsigned subtraction from wrapping for sizes below 4, which give the
      // bare prefix.
      line.append(bytes > 4 ? bytes - 4 : 0, kind == HostileLine::DigitsA ? 'a' : '9');
      break;
  }
  return line;
}

// Matches the exact spelling, case included, and leaves the kind untouched when it returns false.
bool HostileLineNamed(const std::string& name, HostileLine& kind) {
  static const std::pair<std::string_view, HostileLine> NAMES[] = {
      {"descending", HostileLine::Descending},    {"ideographs", HostileLine::Ideographs},
      {"short-labels", HostileLine::ShortLabels}, {"short-ace-labels", HostileLine::ShortAceLabels},
      {"digits-a", HostileLine::DigitsA},         {"digits-9", HostileLine::Digits9}};
  for (const auto& [known, value] : NAMES) {
    if (name == known) {
      kind = value;
      return true;
    }
  }
  return false;
}

// The value alone chooses the length, so callers must pass no surrogate and nothing above
// U+10FFFF. U+4E00 becomes E4 B8 80: the top four bits, then six and six.
void AppendUtf8(char32_t codePoint, std::string& out) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

}  // namespace idn
