#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace idn {

// The name iconv knows the system's text encoding by, from the environment's locale (LC_ALL,
// LC_CTYPE, LANG), whatever locale the process has set; "UTF-8" for the C and POSIX locales and
// for plain ASCII.
const std::string& SystemEncoding();

// True where the system's text is UTF-8 (on Windows always, for names and messages), and so
// a message as it stands.
bool SystemTextIsUtf8();

// Appends the text at the start of `bytes`, in the system's encoding, to `out`. Returns how many
// bytes it took: all of them, or up to the first that does not start a whole character there.
std::size_t AppendUtf16FromSystemText(std::string_view bytes, std::u16string& out);

// UTF-8 `text` in the system's encoding, for a message on a terminal: a character the encoding
// lacks is written \uXXXX (\UXXXXXXXX beyond U+FFFF).
std::string MessageInSystemEncoding(std::string_view text);

}  // namespace idn
