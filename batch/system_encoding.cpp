#include "batch/system_encoding.h"

#include <langinfo.h>
#include <locale.h>

#include <string_view>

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

}  // namespace

const std::string& SystemEncoding() {
  static const std::string encoding = localeCodeset();
  return encoding;
}

}  // namespace idn
