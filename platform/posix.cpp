#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#if __has_include(<libintl.h>)
#include <libintl.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "platform/input_file.h"
#include "platform/os.h"
#include "platform/output.h"
#include "platform/process.h"
#include "platform/replace_file.h"
#include "platform/system_text.h"
#include "platform/threads.h"

namespace idn {

namespace {

// iconv's name for UTF-16 in this machine's byte order, so its output is char16_t as it stands.
constexpr const char* HOST_UTF16 =
    std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

std::string reason(int error) { return std::generic_category().message(error); }

[[noreturn]] void fail(const std::string& name, int error) {
  throw ListFileError(name + ": " + reason(error));
}

// Writes all of `bytes`; returns 0, or the errno of the write that failed.
int writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd(iconv_open(to, from)) {}
  ~Iconv() {
    if (isOpen()) iconv_close(cd);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  bool isOpen() const { return cd != reinterpret_cast<iconv_t>(-1); }
  iconv_t handle() const { return cd; }

 private:
  iconv_t cd;
};

// The permission bits a new file gets. umask() can only be read by setting it; setting 0077 for
// that instant keeps a file another thread creates meanwhile private rather than open.
mode_t newFileMode() {
  const mode_t mask = ::umask(0077);
  ::umask(mask);
  return 0666 & ~mask;
}

// Where the new file goes and the permissions it gets.
std::string replacedTarget(const std::string& path, mode_t& mode) {
  // Renaming over a symbolic link would replace the link; write where it points instead.
  std::string target = path;
  struct stat status;
  if (::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                         &std::free);
    if (resolved) target = resolved.get();
  }
  if (::stat(target.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) fail(path, EISDIR);
    // A device or pipe cannot be replaced by renaming a file over it.
    if (!S_ISREG(status.st_mode)) throw ListFileError(path + ": not a regular file");
    mode = status.st_mode & 07777;
  } else if (errno == ENOENT) {
    mode = newFileMode();
  } else {
    fail(path, errno);
  }
  return target;
}

// Which regular file `fd` reads or writes; nothing for a pipe, terminal or device.
std::optional<FileIdentity> identityOf(int fd) {
  struct stat status;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return {};
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
}

}  // namespace

InputFile::InputFile(std::intptr_t handle, std::string name, bool owned)
    : handle(handle), shownName(std::move(name)), owned(owned) {}

InputFile::InputFile(const std::string& path, std::string name)
    : InputFile(::open(path.c_str(), O_RDONLY | O_CLOEXEC), std::move(name), true) {
  if (handle < 0) fail(shownName, errno);
  struct stat status;
  if (::fstat(static_cast<int>(handle), &status) != 0) fail(shownName, errno);
  if (S_ISDIR(status.st_mode)) fail(shownName, EISDIR);
}

InputFile::~InputFile() {
  if (owned && handle >= 0) ::close(static_cast<int>(handle));
}

InputFile::InputFile(InputFile&& other) noexcept
    : handle(other.handle), shownName(std::move(other.shownName)), owned(other.owned) {
  other.owned = false;
}

std::size_t InputFile::read(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t count = ::read(static_cast<int>(handle), buffer, size);
    if (count >= 0) return static_cast<std::size_t>(count);
    if (errno != EINTR) fail(shownName, errno);
  }
}

std::optional<std::uint64_t> InputFile::regularFileSize() const {
  struct stat status;
  if (::fstat(static_cast<int>(handle), &status) != 0 || !S_ISREG(status.st_mode)) return {};
  return static_cast<std::uint64_t>(status.st_size);
}

bool InputFile::inputWaiting(int milliseconds) const {
  pollfd entry{static_cast<int>(handle), POLLIN, 0};
  int ready;
  do {
    ready = ::poll(&entry, 1, milliseconds);
  } while (ready < 0 && errno == EINTR);
  return ready != 0;
}

bool InputFile::givesUtf8() const { return false; }

std::optional<FileIdentity> InputFile::identity() const {
  return identityOf(static_cast<int>(handle));
}

StandardStreams::StandardStreams() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == STDIN_FILENO) inputClosed = true;
    // Read-only: a write to a standard output that was closed still fails as it did. The lowest
    // free descriptor is `fd` itself, those below it being open by now.
    const int placeholder = ::open("/dev/null", O_RDONLY);
    if (placeholder != fd && placeholder >= 0) ::close(placeholder);
  }
  outputFile = identityOf(STDOUT_FILENO);
  // A pipe and a terminal have an inode too: 2>&1 and one terminal for both give the same.
  struct stat output, error;
  errorApartFromOutput = ::fstat(STDOUT_FILENO, &output) == 0 &&
                         ::fstat(STDERR_FILENO, &error) == 0 &&
                         (output.st_dev != error.st_dev || output.st_ino != error.st_ino);
}

InputFile StandardStreams::input(std::string name) const {
  if (inputClosed) fail(name, EBADF);
  return InputFile(STDIN_FILENO, std::move(name), false);
}

std::optional<std::string> os::WriteAll(os::StandardStream stream, std::string_view bytes) {
  const int fd = stream == os::StandardStream::Output ? STDOUT_FILENO : STDERR_FILENO;
  if (const int error = writeAll(fd, bytes)) return reason(error);
  return std::nullopt;
}

void ReplaceFileContents(const std::string& path, std::string_view bytes) {
  mode_t mode;
  const std::string target = replacedTarget(path, mode);
  std::string temporary = target + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) fail(path, errno);
  bool closed = false;
  try {
    if (::fchmod(fd, mode) != 0) fail(path, errno);
    if (const int error = writeAll(fd, bytes)) fail(path, error);
    // Rename over the target only once the whole list is on disk: a crash or full disk must not
    // leave the user with half a file.
    if (::fsync(fd) != 0) fail(path, errno);
    closed = true;
    // Closing reports what a delayed write may only report here.
    if (::close(fd) != 0) fail(path, errno);
    if (::rename(temporary.c_str(), target.c_str()) != 0) fail(path, errno);
  } catch (const ListFileError&) {
    if (!closed) ::close(fd);
    ::unlink(temporary.c_str());
    throw;
  }
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}

std::string LocaleEncoding() {
  // The environment's locale, read without making it the process's: a getter must not change
  // what every other part of the program sees, and the window's toolkit sets its own.
  const locale_t environment = ::newlocale(LC_CTYPE_MASK, "", locale_t{});
  const char* codeset = environment ? ::nl_langinfo_l(CODESET, environment) : nullptr;
  const std::string name = codeset ? codeset : "";
  if (environment) ::freelocale(environment);
  return name;
}

bool NamesAreUtf8() { return false; }

void UseTheEnvironmentsLocale() {
  std::setlocale(LC_ALL, "");
#if __has_include(<libintl.h>)
  // The C library's reasons ("No such file or directory") then come in UTF-8 like the rest of a
  // message, which is turned into the locale's encoding as a whole.
  ::bind_textdomain_codeset("libc", "UTF-8");
#endif
}

unsigned ProcessorCount() {
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    return static_cast<unsigned>(std::max(CPU_COUNT(&set), 1));
  }
  return std::max(std::thread::hardware_concurrency(), 1u);
}

struct SystemThread::Native {
  os::ThreadStart start;
  pthread_t thread;
};

SystemThread::SystemThread(void (*work)(void*), void* context, std::size_t stackBytes)
    : native(std::make_unique<Native>()) {
  native->start = {work, context};
  pthread_attr_t attributes;
  bool started = ::pthread_attr_init(&attributes) == 0;
  if (started) {
    ::pthread_attr_setstacksize(&attributes, stackBytes);
    const auto run = [](void* self) -> void* {
      static_cast<const Native*>(self)->start.run();
      return nullptr;
    };
    started = ::pthread_create(&native->thread, &attributes, run, native.get()) == 0;
    ::pthread_attr_destroy(&attributes);
  }
  if (!started) native.reset();
}

SystemThread::~SystemThread() {
  if (native) ::pthread_join(native->thread, nullptr);
}

SystemThread::SystemThread(SystemThread&&) noexcept = default;

bool MemoryAvailable(std::size_t bytes) {
  // Address space is what the limit counts, so a mapping that is never touched tells.
  void* probe =
      ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (probe == MAP_FAILED) return false;
  ::munmap(probe, bytes);
  return true;
}

void ShareOneAllocatorArena(ArenaSharing when) {
#ifdef __GLIBC__
  rlimit limit;
  if (when == ArenaSharing::UnderALimit && ::getrlimit(RLIMIT_AS, &limit) == 0 &&
      limit.rlim_cur == RLIM_INFINITY) {
    return;
  }
  ::mallopt(M_ARENA_MAX, 1);
#else
  (void)when;
#endif
}

void ReturnFreeMemory() {
#ifdef __GLIBC__
  ::malloc_trim(0);
#endif
}

void MapLargeBlocksApart() {
#ifdef __GLIBC__
  ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

struct SystemDecoder::Converter : Iconv {
  Converter(const std::string& encoding, const std::string& fileName)
      : Iconv(HOST_UTF16, encoding.c_str()), fileName(fileName) {}
  std::string fileName;
};

SystemDecoder::SystemDecoder(const std::string& encoding, const std::string& fileName)
    : converter(std::make_unique<Converter>(encoding, fileName)) {
  if (!converter->isOpen()) {
    throw ListFileError(fileName + ": cannot read text in " + encoding + ": " + reason(errno));
  }
}

SystemDecoder::~SystemDecoder() = default;

DecodedBytes SystemDecoder::decode(std::string_view bytes, std::u16string& out) {
  char* in = const_cast<char*>(bytes.data());  // iconv's signature; it does not write there
  std::size_t inLeft = bytes.size();
  const auto consumed = [&] { return static_cast<std::size_t>(in - bytes.data()); };
  while (inLeft > 0) {
    const std::size_t start = out.size();
    // Most encodings give at most one unit per byte; E2BIG comes round again for the rest.
    const std::size_t room = inLeft + 16;
    out.resize(start + room);
    char* outPtr = reinterpret_cast<char*>(out.data() + start);
    std::size_t outLeft = room * sizeof(char16_t);
    const std::size_t result = iconv(converter->handle(), &in, &inLeft, &outPtr, &outLeft);
    const int error = errno;
    out.resize(start + room - outLeft / sizeof(char16_t));
    if (result != static_cast<std::size_t>(-1)) break;
    if (error == E2BIG) continue;
    if (error == EINVAL) break;  // a character the next piece completes
    if (error == EILSEQ) return {consumed(), true};
    fail(converter->fileName, error);
  }
  return {consumed(), false};
}

void SystemDecoder::finish(std::u16string& out) {
  std::array<char16_t, 16> tail;
  char* outPtr = reinterpret_cast<char*>(tail.data());
  std::size_t outLeft = sizeof tail;
  if (iconv(converter->handle(), nullptr, nullptr, &outPtr, &outLeft) !=
      static_cast<std::size_t>(-1)) {
    out.append(tail.data(), (sizeof tail - outLeft) / sizeof(char16_t));
  }
}

bool AppendInSystemEncoding(std::u16string_view text, const std::string& encoding,
                            const std::string& fileName, std::string& out) {
  Iconv converter(encoding.c_str(), HOST_UTF16);
  if (!converter.isOpen()) {
    throw ListFileError(fileName + ": cannot write text in " + encoding + ": " + reason(errno));
  }
  char* in = const_cast<char*>(reinterpret_cast<const char*>(text.data()));
  std::size_t inLeft = text.size() * sizeof(char16_t);
  for (bool flushing = false;;) {
    const std::size_t start = out.size();
    const std::size_t room = inLeft + 64;
    out.resize(start + room);
    char* outPtr = out.data() + start;
    std::size_t outLeft = room;
    // A null input asks a stateful encoding for the bytes that return it to its initial state.
    const std::size_t result = flushing
                                   ? iconv(converter.handle(), nullptr, nullptr, &outPtr, &outLeft)
                                   : iconv(converter.handle(), &in, &inLeft, &outPtr, &outLeft);
    const int error = errno;
    out.resize(start + room - outLeft);
    if (result == static_cast<std::size_t>(-1)) {
      if (error == E2BIG) continue;
      if (error != EILSEQ) fail(fileName, error);
      return false;
    }
    // A positive result counts characters iconv replaced by a lookalike: data lost all the same.
    if (result > 0) return false;
    if (flushing) return true;
    flushing = true;
  }
}

}  // namespace idn
