#pragma once
#include <string>
#include <vector>

namespace idn {

// The program's arguments after its name: on Windows read as UTF-16 and given as UTF-8.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// The encoding of the environment's locale (LC_ALL, LC_CTYPE, LANG), whatever locale the process
// has set; on Windows "CP" and the ANSI code page, or "UTF-8" where that is the code page. As the
// system names it: "ANSI_X3.4-1968" in the C locale.
std::string LocaleEncoding();

// Whether file names, and messages about them, are UTF-8 whatever the locale: on Windows, where
// this layer takes and gives UTF-16 at the system's edge.
bool NamesAreUtf8();

// Sets the process's locale from the environment, so that the system gives its reasons for errors
// in the user's language, and in UTF-8 like every message here.
void UseTheEnvironmentsLocale();

}  // namespace idn
