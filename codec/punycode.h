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

// Labels and whole names, as UTF-16 code units or as UTF-8 bytes; keeps no state.
//
// The appending forms write onto the end of `out`, so a caller converting many names can keep
// one buffer and never allocate; on an error they leave `out` exactly as it was.
//
// The UTF-8 forms give what the UTF-16 forms give for the same text, without a detour through
// UTF-16. Where they read a label as characters they throw PunycodeError on bytes that are not
// UTF-8; a label they copy as it is (all ASCII when encoding, not "xn--" when decoding) they do
// not check. Decode to UTF-8 throws on a lone surrogate, which UTF-8 cannot carry.
class Punycode {
 public:
  // u"bücher" -> u"bcher-kva". Throws PunycodeError on overflow.
  static std::u16string Encode(std::u16string_view input);
  static void Encode(std::u16string_view input, std::u16string& out);
  static std::string Encode(std::string_view input);
  static void Encode(std::string_view input, std::string& out);
  // u"bcher-kva" -> u"bücher". Throws PunycodeError on a bad digit, a cut-off number or overflow.
  // The UTF-16 forms give back any UTF-16 that Encode was given, lone surrogates included.
  static std::u16string Decode(std::u16string_view input);
  static void Decode(std::u16string_view input, std::u16string& out);
  static std::string Decode(std::string_view input);
  static void Decode(std::string_view input, std::string& out);

  // u"bücher.example" -> u"xn--bcher-kva.example", and back. A decoded name is text: a label
  // that holds or decodes to a lone surrogate throws PunycodeError. The first label that fails
  // is the one reported.
  static std::u16string EncodingDomain(std::u16string_view domain);
  static void EncodingDomain(std::u16string_view domain, std::u16string& out);
  static std::string EncodingDomain(std::string_view domain);
  static void EncodingDomain(std::string_view domain, std::string& out);
  static std::u16string DecodingDomain(std::u16string_view domain);
  static void DecodingDomain(std::u16string_view domain, std::u16string& out);
  static std::string DecodingDomain(std::string_view domain);
  static void DecodingDomain(std::string_view domain, std::string& out);
  // The same, and whether `domain` is its own ASCII form: what EncodingDomain makes of what this
  // appended, byte for byte. A caller that wants both forms of a name then need not encode it.
  static bool DecodingOwnAsciiForm(std::string_view domain, std::string& out);
  // The same for `decoded`, `domain` with each ACE label decoded or kept as it stands.
  static bool IsOwnAsciiForm(std::string_view domain, std::string_view decoded);

  // True if the label holds a unit outside ASCII, so it must be encoded.
  static bool isIDN(std::u16string_view s);
  static bool isIDN(std::string_view s);
};

}  // namespace idn
