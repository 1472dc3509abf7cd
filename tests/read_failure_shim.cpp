// Loaded into idnlist with LD_PRELOAD by a test: the first file it reads fails, as a disk that
// gives an input/output error does, once READ_FAILS_AFTER bytes of it have been read; the files
// after it read as they are.
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace {
long long bytesRead = 0;
bool failed = false;
}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
  using Read = ssize_t (*)(int, void*, size_t);
  static const Read systemRead = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "read"));
  const char* limit = std::getenv("READ_FAILS_AFTER");
  if (fd <= STDERR_FILENO || !limit || failed) return systemRead(fd, buffer, size);
  const long long left = std::atoll(limit) - bytesRead;
  if (left <= 0) {
    failed = true;
    errno = EIO;
    return -1;
  }
  const ssize_t got = systemRead(fd, buffer, std::min<size_t>(size, static_cast<size_t>(left)));
  if (got > 0) bytesRead += got;
  return got;
}
