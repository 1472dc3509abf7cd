#pragma once
#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "files/list_file.h"
#include "tests/scratch_folder.h"

namespace idn::test {

// A fresh folder per test, so no test sees another's files.
class ListFileTest : public ScratchFolderTest {
 protected:
  std::vector<std::string> fileNames() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  static std::string errorOf(const auto& action) {
    try {
      action();
    } catch (const ListFileError& error) {
      return error.what();
    }
    return "no error";
  }
};

// "name: reason" as the system gives it. POSIX's C library words its reasons as below; Windows
// words its own, in the user's language, so there only the name and the colon are certain.
inline testing::Matcher<std::string> SystemSays(const std::string& name,
                                                const std::string& posixReason) {
#ifdef _WIN32
  (void)posixReason;
  return testing::StartsWith(name + ": ");
#else
  return testing::Eq(name + ": " + posixReason);
#endif
}

}  // namespace idn::test
