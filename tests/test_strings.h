#pragma once
// The strings tests build their inputs and expectations from.
#include <cstddef>
#include <string>
#include <string_view>

#include "text/utf8.h"

namespace idn::test {

// `text` in UTF-8, for the cases written in UTF-16 that hold for both forms.
inline std::string utf8(std::u16string_view text) {
  std::string bytes;
  AppendUtf8FromUtf16(text, bytes);
  return bytes;
}

// `piece` `times` over, for the long lines that must take bounded time and memory.
inline std::string repeat(std::string_view piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t j = 0; j < times; ++j) text += piece;
  return text;
}

}  // namespace idn::test
