/*
 * Turns questions about a character or a label into calls to ICU and gives back plain strings,
 * flags and lists. Text is walked by code point, so a surrogate pair counts as one character. Two
 * spoof checkers, opened on first use and kept, serve the calls after that, so the public
 * functions need no set-up and no order. Where a label cannot be judged without ICU's answer, a
 * failure throws; name and skeleton lookups instead fall back to an empty string or to the
 * character itself.
 */
#include "idna/lookalike_characters.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/uset.h>
#include <unicode/uspoof.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "idna/code_points.h"

namespace idn {

namespace {

#include "idna/top_level_labels.inc"

// Widens byte by byte without decoding, so it is right only for ASCII, such as ICU's character and
// script names.
std::u16string ascii(std::string_view text) { return {text.begin(), text.end()}; }

// Running out of memory stays a bad_alloc, apart from ICU's other errors. Warnings pass, as
// U_FAILURE holds only for errors.
void check(UErrorCode status, const char* what) {
  if (status == U_MEMORY_ALLOCATION_ERROR) throw std::bad_alloc();
  if (U_FAILURE(status)) {
    throw std::runtime_error(std::string("ICU could not ") + what + ": " + u_errorName(status));
  }
}

// Highly restrictive: one script to a label, or Han with Hiragana and Katakana, with Bopomofo or
// with Hangul, Latin allowed beside each of them.
USpoofChecker* openChecker(int32_t checks) {
  UErrorCode status = U_ZERO_ERROR;
  // ICU calls given a failed status do nothing, so one check at the end covers the steps before
  // it.
  USpoofChecker* opened = uspoof_open(&status);
  uspoof_setChecks(opened, checks, &status);
  uspoof_setRestrictionLevel(opened, USPOOF_HIGHLY_RESTRICTIVE);
  check(status, "open its spoof checker");
  return opened;
}

const USpoofChecker* checker() {
  // Built once even when threads race here, then only read. If opening throws, the next call tries
  // again.
  static const USpoofChecker* const made =
      openChecker(USPOOF_RESTRICTION_LEVEL | USPOOF_MIXED_NUMBERS);
  return made;
}

// The hidden-overlay check looks for a dot above (U+0307) on a character that has a dot or a
// stroke of its own; it takes as long as the other checks together, so it runs apart, on the
// labels that hold a dot above, alone or in a character that decomposes to one.
const USpoofChecker* overlayChecker() {
  static const USpoofChecker* const made = openChecker(USPOOF_HIDDEN_OVERLAY);
  return made;
}

bool holdsDotAbove(std::u16string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
  check(status, "load its normaliser");
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<UChar32>(NextCodePoint(text, i));
    if (c == 0x0307) return true;
    // Nothing below U+00C0 has a canonical decomposition, and NFD_QC=No marks the characters that
    // do, so the costlier lookup runs for these alone.
    if (c < 0xC0 || u_getIntPropertyValue(c, UCHAR_NFD_QUICK_CHECK) != UNORM_NO) continue;
    std::array<UChar, 32> decomposition;
    const int32_t length =
        unorm2_getDecomposition(nfd, c, decomposition.data(), decomposition.size(), &status);
    // The whole decomposition is searched, as the dot need not come first: U+1E69 gives s, U+0323,
    // U+0307.
    if (U_SUCCESS(status) && length > 0 &&
        std::find(decomposition.begin(), decomposition.begin() + length, u'\u0307') !=
            decomposition.begin() + length) {
      return true;
    }
    // A failed lookup must not leave its error behind, or the lookups for later characters would
    // do nothing.
    status = U_ZERO_ERROR;
  }
  return false;
}

std::string nameOf(char32_t c) {
  char name[128];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length =
      u_charName(static_cast<UChar32>(c), U_UNICODE_CHAR_NAME, name, sizeof name, &status);
  // An empty result means no name; the callers then show the U+ value.
  if (U_FAILURE(status) || length <= 0) return {};
  return std::string(name, static_cast<std::size_t>(length));
}

// What an ICU function writes into a buffer, given one as long as ICU asks for when `guess`
// falls short.
template <typename Write>
std::u16string writtenByIcu(std::size_t guess, const char* what, Write write) {
  // `write` may run twice, so it must give the same result each time. On overflow ICU returns the
  // full length needed: for the capitals of "ß" the guess is 1, the answer 2, and the second call
  // writes "SS".
  std::u16string out(guess, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = write(out.data(), static_cast<int32_t>(out.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    out.resize(static_cast<std::size_t>(length));
    // The overflow error has to be cleared, or the second call would return at once.
    status = U_ZERO_ERROR;
    length = write(out.data(), static_cast<int32_t>(out.size()), &status);
  }
  check(status, what);
  out.resize(static_cast<std::size_t>(length));
  return out;
}

const UNormalizer2* nfc() {
  UErrorCode status = U_ZERO_ERROR;
  // ICU owns this shared instance, so it must not be closed.
  const UNormalizer2* normaliser = unorm2_getNFCInstance(&status);
  check(status, "load its normaliser");
  return normaliser;
}

int32_t joiningType(UChar32 c) { return u_getIntPropertyValue(c, UCHAR_JOINING_TYPE); }

}  // namespace

std::u16string CharacterName(char32_t c) {
  const std::u16string code = ascii(CodePointName(c));
  const std::string name = nameOf(c);
  return name.empty() ? code : code + u" " + ascii(name);
}

std::u16string DigitSystem(char32_t zero) {
  // ASCII zero is named plain "DIGIT ZERO", without the leading space searched for below, so it
  // needs its own answer.
  if (zero == U'0') return u"ASCII";
  std::string system = nameOf(zero);
  if (const auto at = system.rfind(" DIGIT ZERO"); at != std::string::npos) system.resize(at);
  if (system.empty()) return ascii(CodePointName(zero));
  for (std::size_t i = 1; i < system.size(); ++i) {
    const bool wordStart = system[i - 1] == ' ' || system[i - 1] == '-';
    if (!wordStart && system[i] >= 'A' && system[i] <= 'Z') system[i] += 'a' - 'A';
  }
  return ascii(system);
}

std::u16string ScriptName(UScriptCode script) { return ascii(uscript_getName(script)); }

std::vector<UScriptCode> ScriptsOf(std::u16string_view text) {
  std::vector<UScriptCode> scripts;
  for (std::size_t i = 0; i < text.size();) {
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script =
        uscript_getScript(static_cast<UChar32>(NextCodePoint(text, i)), &status);
    if (U_FAILURE(status) || script == USCRIPT_COMMON || script == USCRIPT_INHERITED ||
        script == USCRIPT_UNKNOWN) {
      continue;
    }
    // A linear search keeps the order of appearance and is cheap for the few scripts a label
    // holds.
    if (std::find(scripts.begin(), scripts.end(), script) == scripts.end()) {
      scripts.push_back(script);
    }
  }
  return scripts;
}

std::u16string AsciiReading(std::u16string_view text) {
  std::u16string reading;
  std::unordered_map<char32_t, std::u16string> known;  // a long label repeats its characters
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t begin = i;
    const char32_t c = NextCodePoint(text, i);
    // ASCII skips the skeleton, which would turn m into "rn", and is kept whatever it is, hyphens
    // included. Only characters beyond ASCII can make the reading fail.
    if (c < 0x80) {
      reading.push_back(static_cast<char16_t>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c));
      continue;
    }
    if (const auto k = known.find(c); k != known.end()) {
      reading += k->second;
      continue;
    }
    const std::size_t readingStart = reading.size();
    std::array<UChar, 16> skeleton;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        uspoof_getSkeleton(checker(), 0, text.data() + begin, static_cast<int32_t>(i - begin),
                           skeleton.data(), skeleton.size(), &status);
    // One unreadable character drops the whole reading, as does a skeleton longer than the buffer.
    // Empty text gives an empty reading too.
    if (U_FAILURE(status) || length <= 0) return {};
    for (int32_t k = 0; k < length; ++k) {
      const char16_t s = skeleton[k];
      if (s >= 'A' && s <= 'Z') {
        reading.push_back(s + ('a' - 'A'));
      } else if ((s >= 'a' && s <= 'z') || (s >= '0' && s <= '9')) {
        reading.push_back(s);
      } else {
        return {};
      }
    }
    // Only this character's part is kept: a skeleton may be several letters long.
    known.emplace(c, reading.substr(readingStart));
  }
  return reading;
}

namespace {

void appendFolded(std::u16string_view skeleton, std::u16string& key) {
  for (char16_t s : skeleton) {
    // Small letters come first, so the O that ICU gives for 0 ends as o. "pay-10" thus yields
    // "paylo".
    if (s >= 'A' && s <= 'Z') s = static_cast<char16_t>(s + ('a' - 'A'));
    if (s == '-') continue;
    key.push_back(s == '0' ? u'o' : s == '1' ? u'l' : s);
  }
}

std::u16string skeletonOf(std::u16string_view character) {
  std::array<UChar, 32> skeleton;
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length =
      uspoof_getSkeleton(checker(), 0, character.data(), static_cast<int32_t>(character.size()),
                         skeleton.data(), skeleton.size(), &status);
  // Falls back to the character itself, so one ICU cannot map still counts in the key.
  if (U_FAILURE(status) || length <= 0) return std::u16string(character);
  return std::u16string(skeleton.data(), static_cast<std::size_t>(length));
}

}  // namespace

// Adds to `key` without clearing it. Each character is folded without regard to its neighbours,
// which is what lets the results be cached by character.
void AppendWatchSkeleton(std::u16string_view text, std::u16string& key) {
  // Most of a list is ASCII: its skeletons are asked of ICU once.
  static const std::array<std::u16string, 128> ASCII = [] {
    std::array<std::u16string, 128> folded;
    for (char16_t c = 0; c < 128; ++c) appendFolded(skeletonOf(std::u16string_view(&c, 1)), folded[c]);
    return folded;
  }();
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t begin = i;
    const char32_t c = NextCodePoint(text, i);
    if (c < 0x80) {
      key += ASCII[c];
      continue;
    }
    // A list uses few characters besides ASCII, each many times: each thread asks ICU once.
    thread_local std::unordered_map<char32_t, std::u16string> known;
    auto found = known.find(c);
    if (found == known.end()) {
      std::u16string folded;
      appendFolded(skeletonOf(text.substr(begin, i - begin)), folded);
      found = known.emplace(c, std::move(folded)).first;
    }
    key += found->second;
  }
}

std::u16string Capitals(std::u16string_view text) {
  // The empty locale is ICU's root one: i becomes I, not the dotted capital of Turkish.
  return writtenByIcu(text.size(), "write a label in capitals",
                      [&](UChar* out, int32_t capacity, UErrorCode* status) {
                        return u_strToUpper(out, capacity, text.data(),
                                            static_cast<int32_t>(text.size()), "", status);
                      });
}

bool IsNormalised(std::u16string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const UBool normalised =
      unorm2_isNormalized(nfc(), text.data(), static_cast<int32_t>(text.size()), &status);
  check(status, "tell whether a label is normalised");
  return normalised;
}

std::u16string Normalised(std::u16string_view text) {
  return writtenByIcu(
      text.size(), "normalise a label", [&](UChar* out, int32_t capacity, UErrorCode* status) {
        return unorm2_normalize(nfc(), text.data(), static_cast<int32_t>(text.size()), out,
                                capacity, status);
      });
}

SpoofResult SpoofCheck(std::u16string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  // Frees the result on the throwing paths too.
  std::unique_ptr<USpoofCheckResult, decltype(&uspoof_closeCheckResult)> result(
      uspoof_openCheckResult(&status), uspoof_closeCheckResult);
  check(status, "check a label");
  uspoof_check2(checker(), text.data(), static_cast<int32_t>(text.size()), result.get(), &status);
  SpoofResult found;
  // ICU's levels grow as they loosen, so greater means looser: Latin with Cyrillic lands above
  // highly restrictive.
  found.mixedScripts =
      uspoof_getCheckResultRestrictionLevel(result.get(), &status) > USPOOF_HIGHLY_RESTRICTIVE;
  const int32_t checks = uspoof_getCheckResultChecks(result.get(), &status);
  if (checks & USPOOF_MIXED_NUMBERS) {
    // The set belongs to `result`, so its zeros are copied out before that closes. "1" beside
    // U+0662 gives U+0030 and U+0660; digits of a single system leave the list empty.
    const USet* numerics = uspoof_getCheckResultNumerics(result.get(), &status);
    for (int32_t k = 0; numerics != nullptr && k < uset_size(numerics); ++k) {
      found.zeros.push_back(static_cast<char32_t>(uset_charAt(numerics, k)));
    }
  }
  check(status, "check a label");
  return found;
}

bool HidesACombiningMark(std::u16string_view text) {
  if (!holdsDotAbove(text)) return false;
  UErrorCode status = U_ZERO_ERROR;
  const int32_t checks = uspoof_check2(overlayChecker(), text.data(),
                                       static_cast<int32_t>(text.size()), nullptr, &status);
  check(status, "check a label");
  // Setting a restriction level also turns that check on, so the other bits are masked off: mixed
  // scripts alone must not count here.
  return (checks & USPOOF_HIDDEN_OVERLAY) != 0;
}

bool HoldsDigitsBeyondAscii(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = NextCodePoint(text, i);
    if (c >= 0x80 && u_charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER) return true;
  }
  return false;
}

std::u32string NotRecommended(std::u16string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const USet* recommended = uspoof_getRecommendedSet(&status);
  check(status, "load Unicode's recommended identifier set");
  std::u32string found;
  std::unordered_set<char32_t> seen;  // a long label may hold a million different ones
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<UChar32>(NextCodePoint(text, i));
    // The insert stands last, so `seen` holds only characters that are reported, and a repeat is
    // dropped there.
    if (c < 0x80 || (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) == 0 ||
        uset_contains(recommended, c) || !seen.insert(static_cast<char32_t>(c)).second) {
      continue;
    }
    found.push_back(static_cast<char32_t>(c));
  }
  return found;
}

const char16_t* HiddenKind(char32_t c) {
  if (c < 0x7F)
    return c < 0x20 ? u"control character" : c == ' ' ? u"white-space character" : nullptr;
  const auto u = static_cast<UChar32>(c);
  // Control is asked before white space, as some characters are both: U+0085 is called a control
  // character, as a tab is above. U+007F also ends here.
  if (u_charType(u) == U_CONTROL_CHAR) return u"control character";
  if (u_isUWhiteSpace(u)) return u"white-space character";
  if (u_hasBinaryProperty(u, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) return u"invisible character";
  return nullptr;
}

bool PassesJoinerRule(std::u16string_view text, std::size_t at) {
  const UChar* units = text.data();
  const auto length = static_cast<int32_t>(text.size());
  const auto joiner = static_cast<int32_t>(at);
  if (joiner == 0) return false;
  int32_t i = joiner;
  UChar32 c;
  // U16_PREV steps `i` back before reading, so `i` is left at the start of the character before
  // the joiner.
  U16_PREV(units, 0, i, c);
  if (u_getCombiningClass(c) == 9) return true;  // a virama
  // Past the virama case only the non-joiner has a second chance; U+200D fails here.
  if (text[at] != u'\u200C') return false;
  int32_t type = joiningType(c);
  while (type == U_JT_TRANSPARENT && i > 0) {
    U16_PREV(units, 0, i, c);
    type = joiningType(c);
  }
  // Text that is transparent back to its start fails here as well. Beh (U+0628, dual-joining)
  // passes; alef (U+0627, right-joining) does not.
  if (type != U_JT_LEFT_JOINING && type != U_JT_DUAL_JOINING) return false;
  for (i = joiner + 1; i < length;) {
    U16_NEXT(units, i, length, c);
    type = joiningType(c);
    // The first character that is not transparent decides; running out of text fails.
    if (type != U_JT_TRANSPARENT) return type == U_JT_RIGHT_JOINING || type == U_JT_DUAL_JOINING;
  }
  return false;
}

bool IsAsciiTopLevelLabel(std::u16string_view label) {
  // Needs the table sorted by UTF-16 code unit, and matches exactly, so a label with capitals is
  // not found.
  return std::binary_search(ASCII_TOP_LEVEL_LABELS.begin(), ASCII_TOP_LEVEL_LABELS.end(), label);
}

}  // namespace idn
