#pragma once
// What the look-alike check asks ICU about characters and labels, one question a function.
#include <unicode/uscript.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace idn {

// "U+0261 LATIN SMALL LETTER SCRIPT G", or the U+ value alone for a character without a name.
std::u16string CharacterName(char32_t c);

// The digits a zero belongs to: U+0660 ARABIC-INDIC DIGIT ZERO -> "Arabic-Indic", '0' -> "ASCII".
std::u16string DigitSystem(char32_t zero);

std::u16string ScriptName(UScriptCode script);

// The scripts of a text's letters, in order of appearance; digits, marks and the like belong to
// every script.
std::vector<UScriptCode> ScriptsOf(std::u16string_view text);

// What the text reads as in ASCII letters and digits, character by character through ICU's
// confusable skeletons, in small letters; empty if some character reads as something else.
std::u16string AsciiReading(std::u16string_view text);

// Appends what a watched name is compared by: the text's confusable skeleton, character by
// character, in small letters, with 0 read as o and 1 as l and hyphens left out.
void AppendWatchSkeleton(std::u16string_view text, std::u16string& key);

// The text in capitals, by Unicode's case mapping for no language in particular.
std::u16string Capitals(std::u16string_view text);

// The text in Unicode's normalisation form C, as a reader takes what shows alike.
std::u16string Normalised(std::u16string_view text);
bool IsNormalised(std::u16string_view text);

struct SpoofResult {
  bool mixedScripts = false;    // looser than highly restrictive, by script alone
  std::vector<char32_t> zeros;  // the digit zero of each system the digits come from
};

// ICU's spoof checks of scripts and digits on one label.
SpoofResult SpoofCheck(std::u16string_view text);

// True if the text holds decimal digits other than ASCII ones: digits of two systems need one.
bool HoldsDigitsBeyondAscii(std::u16string_view text);

// ICU's hidden-overlay check: a combining mark that the character before it hides, as a dot
// above hides on a dotless i.
bool HidesACombiningMark(std::u16string_view text);

// The letters, marks and digits of `text` outside Unicode's recommended identifier set, each
// once, in order. Symbols and emoji are left to the other checks: they pass for no letter.
std::u32string NotRecommended(std::u16string_view text);

// Characters no name holds that show as nothing or as a gap, or that drive a terminal when the
// name is printed as it is: "control character", "white-space character" or "invisible
// character"; null for any other.
const char16_t* HiddenKind(char32_t c);

// True if the joiner (U+200C or U+200D) at text[at] stands where IDNA 2008's joiner rule lets it:
// after a virama, or a non-joiner between a letter that joins on its left and one that joins on
// its right, with only transparent marks between (RFC 5892, appendix A).
bool PassesJoinerRule(std::u16string_view text, std::size_t at);

// True if the DNS has a top-level label of these ASCII letters, in small letters.
bool IsAsciiTopLevelLabel(std::u16string_view label);

}  // namespace idn
