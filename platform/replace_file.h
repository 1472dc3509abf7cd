#pragma once
#include <string>
#include <string_view>

#include "platform/list_file_error.h"

namespace idn {

// Replaces `path` with `bytes` through a temporary file beside it, so the old file stays as it
// was unless the whole new one was written. Keeps the old file's permissions; a symbolic link
// stays a link and its target is replaced. Throws ListFileError "path: reason".
void ReplaceFileContents(const std::string& path, std::string_view bytes);

}  // namespace idn
