#include "batch/system_encoding.h"

#include <string_view>

#include "batch/platform.h"

namespace idn {

namespace {

std::string localeCodeset() {
  const std::string name = LocaleEncoding();
  // The C locale claims plain ASCII, but its users still hand us UTF-8 names; reading those as
  // ASCII would reject every non-ASCII line.
  for (std::string_view ascii : {"", "C", "POSIX", "ANSI_X3.4-1968", "ASCII", "US-ASCII"}) {
    if (name == ascii) return "UTF-8";
  }
  return name;
}

}  // namespace

const std::string& SystemEncoding() {
  static const std::string encoding = localeCodeset();
  return encoding;
}

}  // namespace idn
