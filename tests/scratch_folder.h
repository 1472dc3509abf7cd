#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace idn::test {

// A fresh folder for each test, removed after it, holding the files a test hands to the code
// under test and the files that code writes.
class ScratchFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    // Named after the test, to find what a failed one left; a folder is only taken if this
    // test made it, so no other run's folder is ever taken over.
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    std::replace(name.begin(), name.end(), '/', '.');
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
      dir = std::filesystem::temp_directory_path() / (name + "." + std::to_string(random()));
      if (std::filesystem::create_directory(dir)) return;
    }
    FAIL() << "no new scratch folder beside " << dir;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string path(const std::string& name) const { return (dir / name).string(); }

  // Writes `bytes` to the file `name` in the folder and returns its path.
  std::string file(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
    return path(name);
  }

  static std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path dir;
};

}  // namespace idn::test
