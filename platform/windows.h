#pragma once
// What the two Windows sources of the platform layer share, the system's header first; nothing
// else includes it.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <cstddef>
#include <string>

namespace idn::windows {

// What one call to the system takes at most: its counts are 32 bits wide.
constexpr std::size_t CALL_LIMIT = std::size_t{1} << 24;

// Throws ListFileError "name: the system's words for `error`", a GetLastError() code.
[[noreturn]] void Fail(const std::string& name, unsigned long error);

}  // namespace idn::windows
