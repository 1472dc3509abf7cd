#include "batch/system_encoding.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "batch/utf8.h"

namespace idn {

namespace {

std::string localeCodeset() {
  // The environment's locale, read without making it the process's: a getter must not change
  // what every other part of the program sees, and the window's toolkit sets its own.
  const locale_t environment = ::newlocale(LC_CTYPE_MASK, "", locale_t{});
  const char* codeset = environment ? ::nl_langinfo_l(CODESET, environment) : nullptr;
  const std::string name = codeset ? codeset : "";
  if (environment) ::freelocale(environment);
  // The C locale claims plain ASCII, but its users still hand us UTF-8 names; reading those as
  // ASCII would reject every non-ASCII line.
  for (std::string_view ascii : {"", "C", "POSIX", "ANSI_X3.4-1968", "ASCII", "US-ASCII"}) {
    if (name == ascii) return "UTF-8";
  }
  return name;
}

bool systemIsUtf8() { return SystemEncoding() == "UTF-8" || SystemEncoding() == "utf8"; }

// Converts from the start of `in` to the end of `out` until the input ends or a character
// cannot be converted; iconv(3)'s result, with `in` left at that character.
std::size_t convert(iconv_t converter, std::string_view& in, std::string& out) {
  char* from = const_cast<char*>(in.data());  // iconv's signature; it does not write there
  std::size_t fromLeft = in.size();
  std::size_t result;
  do {
    const std::size_t start = out.size(), room = fromLeft * 4 + 16;
    out.resize(start + room);
    char* to = out.data() + start;
    std::size_t toLeft = room;
    result = ::iconv(converter, &from, &fromLeft, &to, &toLeft);
    out.resize(start + room - toLeft);
  } while (result == static_cast<std::size_t>(-1) && errno == E2BIG);
  in.remove_prefix(in.size() - fromLeft);
  return result;
}

// A converter that cannot be opened leaves the text as it is: a message is better shown in the
// wrong encoding than not at all.
struct Converter {
  Converter(const char* to, const char* from) : handle(::iconv_open(to, from)) {}
  ~Converter() {
    if (isOpen()) ::iconv_close(handle);
  }
  bool isOpen() const { return handle != reinterpret_cast<iconv_t>(-1); }
  iconv_t handle;
};

}  // namespace

const std::string& SystemEncoding() {
  static const std::string encoding = localeCodeset();
  return encoding;
}

std::size_t AppendUtf16FromSystemText(std::string_view bytes, std::u16string& out) {
  if (systemIsUtf8()) return AppendUtf16FromUtf8(bytes, out, true).consumed;
  Converter converter("UTF-8", SystemEncoding().c_str());
  if (!converter.isOpen()) return AppendUtf16FromUtf8(bytes, out, true).consumed;
  std::string_view rest = bytes;
  std::string utf8;
  convert(converter.handle, rest, utf8);
  AppendUtf16FromUtf8(utf8, out, true);
  return bytes.size() - rest.size();
}

std::string MessageInSystemEncoding(std::string_view text) {
  if (systemIsUtf8()) return std::string(text);
  Converter converter(SystemEncoding().c_str(), "UTF-8");
  if (!converter.isOpen()) return std::string(text);
  std::string shown;
  while (convert(converter.handle, text, shown) == static_cast<std::size_t>(-1) && !text.empty()) {
    const unsigned char lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::u16string units;
    AppendUtf16FromUtf8(text.substr(0, length), units, true);
    const char32_t c = units.size() == 2
                           ? 0x10000 + ((char32_t{units[0]} - 0xD800) << 10) + (units[1] - 0xDC00)
                       : units.empty() ? 0xFFFD
                                       : units[0];
    char escape[12];
    std::snprintf(escape, sizeof escape, c > 0xFFFF ? "\\U%08X" : "\\u%04X",
                  static_cast<unsigned>(c));
    shown += escape;
    text.remove_prefix(std::min(length, text.size()));
  }
  // A stateful encoding returns to its initial state before the message ends.
  char tail[16];
  char* to = tail;
  std::size_t toLeft = sizeof tail;
  if (::iconv(converter.handle, nullptr, nullptr, &to, &toLeft) != static_cast<std::size_t>(-1)) {
    shown.append(tail, to);
  }
  return shown;
}

}  // namespace idn
