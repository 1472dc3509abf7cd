#pragma once
// What each system's source (posix.cpp, windows.cpp) gives the source every system shares
// (streams.cpp); nothing else includes it.
#include <optional>
#include <string>
#include <string_view>

namespace idn::os {

enum class StandardStream { Output, Error };

// Writes all of `bytes` to the stream; the system's reason if a write failed.
std::optional<std::string> WriteAll(StandardStream stream, std::string_view bytes);

// What a SystemThread runs, kept where its system thread can reach it however the object moves.
struct ThreadStart {
  void (*work)(void*);
  void* context;
  void run() const { work(context); }
};

}  // namespace idn::os
