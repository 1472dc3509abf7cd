#pragma once
#include <string>
#include <string_view>

#include "files/list_file_decoder.h"
#include "platform/list_file_error.h"

namespace idn {

// The whole text of a list file. Throws ListFileError if it cannot be read or decoded.
std::u16string ReadListFile(const std::string& path);

// Replaces `path` with `text` in the system's encoding, without a byte-order mark; where that
// encoding cannot hold every character, in UTF-8 with a byte-order mark. The old file stays as it
// was unless the whole new text was written. Keeps the old file's permissions; a symbolic link
// stays a link and its target is replaced. Throws ListFileError if the file cannot be written, or
// if `text` holds a lone surrogate, which no Unicode encoding can carry.
void WriteListFile(const std::string& path, std::u16string_view text);
// The same in `encoding` (iconv's name for it) instead of the system's encoding.
void WriteListFile(const std::string& path, std::u16string_view text, const std::string& encoding);

}  // namespace idn
