#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "text/name_text.h"

namespace idn {

// The code point starting at text[i]; `i` moves past it. A lone surrogate stands for itself.
char32_t NextCodePoint(std::u16string_view text, std::size_t& i);

// The labels of a name, between the full stops a name may be written with (the ASCII one, the
// ideographic, fullwidth and halfwidth ideographic ones), as views into `name`.
std::u16string_view NextLabel(std::u16string_view name, std::size_t& begin);

// Holds a right-to-left letter (bidi class R or AL): text a reader sees run right to left.
bool HoldsRightToLeftLetter(std::u16string_view text);

// A label the bidi rule judges as right to left: one holding a right-to-left letter or an Arabic
// digit (class AN).
bool IsBidiLabel(std::u16string_view text);

// "label 2", as a message names a label by its place in the name.
std::string LabelName(std::size_t number);

// `count` items, item(k) for each, as a sentence lists them: "a", "a and b", "a, b and c"; with
// `more`, "a, b, c and others".
template <typename Text, typename Item>
Text Listed(std::size_t count, Item item, bool more = false) {
  const auto words = [](std::string_view ascii) { return Text(ascii.begin(), ascii.end()); };
  Text text;
  for (std::size_t k = 0; k < count; ++k) {
    if (k > 0) text += words(k + 1 == count && !more ? " and " : ", ");
    text += item(k);
  }
  if (more) text += words(" and others");
  return text;
}

// `text` with its ASCII capitals lowered; other characters stay as they are.
std::u16string AsciiLowered(std::u16string_view text);

}  // namespace idn
