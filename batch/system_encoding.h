#pragma once
#include <string>

namespace idn {

// The name iconv knows the system's text encoding by, from the environment's locale (LC_ALL,
// LC_CTYPE, LANG), whatever locale the process has set; "UTF-8" for the C and POSIX locales and
// for plain ASCII.
const std::string& SystemEncoding();

}  // namespace idn
