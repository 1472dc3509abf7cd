#include "batch/system_encoding.h"

#include <langinfo.h>

#include <clocale>
#include <string_view>

namespace idn {

namespace {

std::string localeCodeset() {
  std::setlocale(LC_ALL, "");
  const char* codeset = nl_langinfo(CODESET);
  const std::string_view name = codeset ? codeset : "";
  // The C locale claims plain ASCII, but its users still hand us UTF-8 names; reading those as
  // ASCII would reject every non-ASCII line.
  for (std::string_view ascii : {"", "C", "POSIX", "ANSI_X3.4-1968", "ASCII", "US-ASCII"}) {
    if (name == ascii) return "UTF-8";
  }
  return std::string(name);
}

}  // namespace

const std::string& SystemEncoding() {
  static const std::string encoding = localeCodeset();
  return encoding;
}

}  // namespace idn
