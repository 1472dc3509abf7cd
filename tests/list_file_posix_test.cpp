// What list files do with POSIX permissions, links and limits, which Windows has not.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "files/list_file.h"
#include "tests/list_file_fixture.h"

namespace idn {
namespace {

using ListFilePosixTest = idn::test::ListFileTest;

TEST_F(ListFilePosixTest, UnreadableFileIsAnError) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads files whatever their permissions";
  file("secret.txt", "a\n");
  ASSERT_EQ(chmod(path("secret.txt").c_str(), 0), 0);
  EXPECT_EQ(errorOf([&] { ReadListFile(path("secret.txt")); }),
            path("secret.txt") + ": Permission denied");
}

TEST_F(ListFilePosixTest, KeepsTheOldFilesPermissions) {
  file("out.txt", "old\n");
  ASSERT_EQ(chmod(path("out.txt").c_str(), 0640), 0);
  WriteListFile(path("out.txt"), u"new\n", "UTF-8");
  struct stat status;
  ASSERT_EQ(stat(path("out.txt").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

// mkstemp makes 0600 files; a new list must get what any other new file would.
TEST_F(ListFilePosixTest, NewFileGetsTheUsualPermissions) {
  const mode_t mask = umask(022);
  WriteListFile(path("out.txt"), u"new\n", "UTF-8");
  umask(mask);
  struct stat status;
  ASSERT_EQ(stat(path("out.txt").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0644u);
}

TEST_F(ListFilePosixTest, WritesThroughASymbolicLink) {
  file("real.txt", "old\n");
  std::filesystem::create_symlink(path("real.txt"), path("link.txt"));
  WriteListFile(path("link.txt"), u"new\n", "UTF-8");
  EXPECT_TRUE(std::filesystem::is_symlink(path("link.txt")));
  EXPECT_EQ(slurp(path("real.txt")), "new\n");
}

// A write that fails halfway, as on a full disk, must leave the old list and no stray temporary
// file. A file size limit makes write() fail even for root.
TEST_F(ListFilePosixTest, FailedWriteKeepsTheOldFile) {
  file("out.txt", "old\n");
  const std::u16string text(1 << 20, u'a');

  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 64 * 1024;
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string error = errorOf([&] { WriteListFile(path("out.txt"), text, "UTF-8"); });
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(error, path("out.txt") + ": File too large");
  EXPECT_EQ(slurp(path("out.txt")), "old\n");
  EXPECT_EQ(fileNames(), std::vector<std::string>{"out.txt"});
}

TEST_F(ListFilePosixTest, UnwritableFolderIsAnError) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  file("out.txt", "old\n");
  ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
  const std::string error = errorOf([&] { WriteListFile(path("out.txt"), u"new\n", "UTF-8"); });
  chmod(dir.c_str(), 0755);
  EXPECT_EQ(error, path("out.txt") + ": Permission denied");
  EXPECT_EQ(slurp(path("out.txt")), "old\n");
}

}  // namespace
}  // namespace idn
