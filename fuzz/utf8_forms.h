#pragma once
// The codec's UTF-8 forms against its UTF-16 forms: on the same text they must agree.
#include <optional>
#include <string>
#include <string_view>

#include "codec/punycode.h"
#include "fuzz/fuzz_input.h"
#include "text/utf8.h"

namespace idn::fuzz {

// The UTF-8 form of `text`, or nothing if it holds a lone surrogate, which UTF-8 cannot carry.
inline std::optional<std::string> utf8(std::u16string_view text) {
  std::string bytes;
  if (!AppendUtf8FromUtf16(text, bytes)) return std::nullopt;
  return bytes;
}

// The UTF-16 form of `bytes`, or nothing if they are not UTF-8.
inline std::optional<std::u16string> utf16(std::string_view bytes) {
  std::u16string text;
  const DecodedBytes decoded = AppendUtf16FromUtf8(bytes, text, Utf8Input::Whole);
  if (decoded.invalid || decoded.consumed != bytes.size()) return std::nullopt;
  return text;
}

// Runs `convert(input, out)` onto a buffer that holds something already; returns the error's
// message, empty if there was none, and sets `result` to what was appended.
template <typename Unit, typename Convert>
std::string errorOf(std::basic_string_view<Unit> input, Convert convert,
                    std::basic_string<Unit>& result) {
  const std::basic_string<Unit> kept(3, Unit{'k'});
  std::basic_string<Unit> out = kept;
  try {
    convert(input, out);
  } catch (const PunycodeError& error) {
    check(out == kept);  // a failure leaves the caller's buffer alone
    return error.what();
  }
  check(out.starts_with(kept));
  result = out.substr(kept.size());
  return "";
}

// Calls `convert` (a generic lambda around one of the codec's functions) on `input` in UTF-16
// and in UTF-8: both give the same text, or the same error. A lone surrogate in the UTF-16
// result is the one difference: UTF-8 cannot carry it, so the UTF-8 form refuses it.
template <typename Convert>
void checkSameOnUtf8(std::u16string_view input, Convert convert) {
  const std::optional<std::string> bytes = utf8(input);
  if (!bytes) return;
  std::u16string result16;
  std::string result8;
  const std::string error16 = errorOf(input, convert, result16);
  const std::string error8 = errorOf(std::string_view(*bytes), convert, result8);
  if (!error16.empty()) {
    check(error8 == error16);
  } else if (const std::optional<std::string> expected = utf8(result16)) {
    check(error8.empty() && result8 == *expected);
  } else {
    check(error8.starts_with("holds a lone surrogate"));
  }
}

}  // namespace idn::fuzz
