#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace idn {

// The codec's only error; what() says what is wrong with the input.
class PunycodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Labels and whole names, as UTF-16 code units; keeps no state.
//
// The appending forms write onto the end of `out`, so a caller converting many names can keep
// one buffer and never allocate; on an error they leave `out` exactly as it was.
class Punycode {
 public:
  Punycode() = default;

  // u"bücher" -> u"bcher-kva". Throws PunycodeError on overflow.
  static std::u16string Encode(std::u16string_view input);
  static void Encode(std::u16string_view input, std::u16string& out);
  // u"bcher-kva" -> u"bücher". Throws PunycodeError on a bad digit, a cut-off number or overflow.
  static std::u16string Decode(std::u16string_view input);
  static void Decode(std::u16string_view input, std::u16string& out);

  // u"bücher.example" -> u"xn--bcher-kva.example", and back.
  static std::u16string EncodingDomain(std::u16string_view domain);
  static void EncodingDomain(std::u16string_view domain, std::u16string& out);
  static std::u16string DecodingDomain(std::u16string_view domain);
  static void DecodingDomain(std::u16string_view domain, std::u16string& out);

  // True if the label holds a code unit outside ASCII, so it must be encoded.
  static bool isIDN(std::u16string_view s);

 private:
  static constexpr int32_t TMIN = 1;
  static constexpr int32_t TMAX = 26;
  static constexpr int32_t BASE = 36;
  static constexpr int32_t INITIAL_N = 128;
  static constexpr int32_t INITIAL_BIAS = 72;
  static constexpr int32_t DAMP = 700;
  static constexpr int32_t SKEW = 38;
  static constexpr char16_t DELIMITER = u'-';

  static int32_t adapt(int32_t delta, int32_t numpoints, bool first);
  static bool isBasic(char32_t c);
  static int32_t digit2codepoint(int32_t d);
  static int32_t codepoint2digit(int32_t c);
  static int32_t threshold(int32_t k, int32_t bias);
  // Writes one delta as a generalized variable-length integer; returns the end of its digits.
  static char16_t* writeNumber(int32_t q, int32_t bias, char16_t* dest);

  class PositionSet;
  template <typename Key, typename Counter, typename Emit>
  static void encodeSorted(const Key* keys, std::size_t count, int positionBits, int32_t b,
                           Counter& smaller, Emit emit);
  template <typename Insert>
  static int32_t decodeNumbers(std::u16string_view input, int32_t b, Insert insert);
  static void decodeInto(std::u16string_view input, std::u16string& out);
};

}  // namespace idn
