#pragma once
#include <string>

namespace idn {

// The name iconv knows the system's text encoding by, from the locale (after
// setlocale(LC_ALL, "")); "UTF-8" for the C and POSIX locales and for plain ASCII.
const std::string& SystemEncoding();

}  // namespace idn
