#pragma once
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
};

}  // namespace idn
