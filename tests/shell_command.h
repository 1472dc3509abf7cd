#pragma once
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace idn::test {

// AddressSanitizer reserves terabytes of address space for its shadow: no limit of a few hundred
// megabytes holds a sanitized idnlist.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#elif defined(__has_feature)
constexpr bool SANITIZED = __has_feature(address_sanitizer);
#else
constexpr bool SANITIZED = false;
#endif

#ifdef _WIN32
constexpr const char* NULL_DEVICE = "NUL";
#else
constexpr const char* NULL_DEVICE = "/dev/null";
#endif

// Runs a command line written for a POSIX shell, with paths quoted '...'; returns its exit
// status, or -1 if the program did not exit by itself (a crash, a sanitizer's abort). On Windows
// cmd runs it: it quotes with "...", which no test's path holds, and drops the outer pair of a
// line that opens with one, so the line gets a pair of its own; and the line goes as UTF-16, so
// names outside the ANSI code page reach it whole.
inline int RunShellCommand(std::string command) {
#ifdef _WIN32
  std::replace(command.begin(), command.end(), '\'', '"');
  command = "\"" + command + "\"";
  return _wsystem(std::filesystem::path(std::u8string(command.begin(), command.end())).c_str());
#else
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
}

}  // namespace idn::test
