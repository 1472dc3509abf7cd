#include "batch/name_converter.h"

#include <algorithm>

#include "batch/byte_scan.h"
#include "batch/utf8.h"
#include "codec/punycode.h"

namespace idn {

namespace {

constexpr std::string_view ACE_PREFIX = "xn--";

// The ideographic, fullwidth and halfwidth ideographic full stops separate labels as the full
// stop does; each is three bytes in UTF-8, led by E3 or EF.
bool isWideSeparator(std::string_view s, std::size_t at) {
  if (at + 3 > s.size()) return false;
  const std::string_view three = s.substr(at, 3);
  return three == "\xE3\x80\x82" || three == "\xEF\xBC\x8E" || three == "\xEF\xBD\xA1";
}

// Calls `visit` with every label of `name`, empty ones included, and whether it is all ASCII.
// Full stops are found by memchr; only a piece between them that holds non-ASCII bytes is
// looked through for the other dots.
template <typename Visit>
void forEachLabel(std::string_view name, Visit visit) {
  const auto isAscii = [](std::string_view s) {
    return FindNonAscii(s.data(), s.size()) == s.size();
  };
  for (std::size_t begin = 0;;) {
    const std::size_t dot = std::min(name.find('.', begin), name.size());
    const std::size_t firstWide = begin + FindNonAscii(name.data() + begin, dot - begin);
    if (firstWide == dot) {
      visit(name.substr(begin, dot - begin), true);
    } else {
      for (std::size_t j = firstWide; j < dot; ++j) {
        if ((name[j] != '\xE3' && name[j] != '\xEF') || !isWideSeparator(name, j)) continue;
        visit(name.substr(begin, j - begin), isAscii(name.substr(begin, j - begin)));
        j += 2;
        begin = j + 1;
      }
      visit(name.substr(begin, dot - begin), isAscii(name.substr(begin, dot - begin)));
    }
    if (dot == name.size()) return;
    begin = dot + 1;
  }
}

bool startsWithAcePrefix(std::string_view label) {
  if (label.size() <= ACE_PREFIX.size()) return false;
  for (std::size_t j = 0; j < ACE_PREFIX.size(); ++j) {
    char c = label[j];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    if (c != ACE_PREFIX[j]) return false;
  }
  return true;
}

// An all-ASCII name with no ACE label decodes to itself.
bool decodesToItself(std::string_view name) {
  if (FindNonAscii(name.data(), name.size()) != name.size()) return false;
  for (std::size_t begin = 0;;) {
    const std::size_t dot = name.find('.', begin);
    if (startsWithAcePrefix(name.substr(begin, dot - begin))) return false;
    if (dot == std::string_view::npos) return true;
    begin = dot + 1;
  }
}

// Plain Punycode, name by name. Labels that need no codec go from input bytes to output bytes;
// only the others become UTF-16, which is what the codec takes.
class PunycodeNames final : public NameConverter {
 public:
  explicit PunycodeNames(Direction direction) : direction(direction) {}

  bool convert(std::string_view name, std::string& out, std::string& reason) override {
    const std::size_t start = out.size();
    try {
      if (direction == Direction::Encode ? encode(name, out) : decode(name, out, reason)) {
        return true;
      }
    } catch (const PunycodeError& error) {
      reason = error.what();
    }
    out.resize(start);
    return false;
  }

 private:
  bool encode(std::string_view name, std::string& out) {
    if (FindNonAscii(name.data(), name.size()) == name.size()) {
      out.append(name);
      return true;
    }
    bool first = true;
    forEachLabel(name, [&](std::string_view label, bool ascii) {
      if (!first) out.push_back('.');
      first = false;
      if (ascii) {
        out.append(label);
        return;
      }
      toUtf16(label);
      converted.clear();
      Punycode::Encode(wide, converted);
      out.append(ACE_PREFIX);
      AppendUtf8FromUtf16(converted, out);
    });
    return true;
  }

  bool decode(std::string_view name, std::string& out, std::string& reason) {
    if (decodesToItself(name)) {
      out.append(name);
      return true;
    }
    bool first = true;
    // A label that decodes to a lone surrogate fails the name, but only once every label has
    // been tried: a codec error in a later label is what the name reports.
    char16_t lone = 0;
    forEachLabel(name, [&](std::string_view label, bool) {
      if (!first) out.push_back('.');
      first = false;
      if (!startsWithAcePrefix(label)) {
        out.append(label);
        return;
      }
      toUtf16(label.substr(ACE_PREFIX.size()));
      converted.clear();
      Punycode::Decode(wide, converted);
      // The conversion finds a lone surrogate anyway; only then is it looked for.
      if (!AppendUtf8FromUtf16(converted, out) && lone == 0) {
        lone = converted[FindLoneSurrogate(converted)];
      }
    });
    if (lone == 0) return true;
    reason = LoneSurrogateReason(lone);
    return false;
  }

  void toUtf16(std::string_view label) {
    wide.clear();
    AppendUtf16FromUtf8(label, wide, Utf8Input::Whole);
  }

  Direction direction;
  std::u16string wide;       // the label for the codec
  std::u16string converted;  // what the codec made of it
};

}  // namespace

std::string LoneSurrogateReason(char16_t unit) {
  static constexpr char DIGITS[] = "0123456789ABCDEF";
  std::string text = "holds a lone surrogate U+";
  for (int shift = 12; shift >= 0; shift -= 4) text += DIGITS[(unit >> shift) & 0xF];
  return text + ", which is not text";
}

std::unique_ptr<NameConverter> MakeNameConverter(const ListOptions& options) {
  return std::make_unique<PunycodeNames>(options.direction);
}

}  // namespace idn
