#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace idn {

// Text from a list or a file name as it may stand in a message: control characters (escape
// sequences, line breaks), the line and paragraph separators and bidirectional controls (marks
// included) are written by their code points as \uHHHH, so hostile input can neither drive a
// terminal, forge a second message nor reorder the message around it; so are the characters of
// `alsoEscaped` (\UHHHHHHHH beyond U+FFFF), which would show as nothing or as a gap. \xHH stays
// free for a byte that is no character.
// Text longer than `maxUnits` UTF-16 units is cut at a whole character and ends in "...".
std::string QuoteForMessage(std::u16string_view text, std::size_t maxUnits,
                            std::u32string_view alsoEscaped = {});
// The same, appended to `out`.
void AppendQuotedForMessage(std::u16string_view text, std::size_t maxUnits, std::string& out,
                            std::u32string_view alsoEscaped = {});

// Appends `c` as a message writes a character it escapes: "\u00FC", or "\U0001F600" beyond
// U+FFFF.
void AppendCodePointEscape(char32_t c, std::string& out);

// Appends `field` to `out` as a field of a CSV file (RFC 4180): in double quotes, a quote in it
// doubled, if it holds a comma, a double quote, CR or LF; else as it is.
void AppendCsvField(std::string_view field, std::string& out);

}  // namespace idn
