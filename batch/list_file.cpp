#include "batch/list_file.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <system_error>

#include "batch/system_encoding.h"
#include "batch/utf8.h"

namespace idn {

namespace {

// iconv's name for UTF-16 in this machine's byte order, so its output is char16_t as it stands.
constexpr const char* HOST_UTF16 =
    std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
constexpr std::string_view UTF8_BOM{"\xEF\xBB\xBF", 3};
constexpr std::size_t READ_CHUNK = std::size_t{1} << 20;

[[noreturn]] void fail(const std::string& fileName, const std::string& what) {
  throw ListFileError(fileName + ": " + what);
}

[[noreturn]] void failErrno(const std::string& fileName, int error) {
  fail(fileName, std::generic_category().message(error));
}

bool isUtf8(std::string_view encoding) {
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  std::string name;
  for (char c : encoding) name += upper(c);
  return name == "UTF-8" || name == "UTF8";
}

class Iconv {
 public:
  Iconv(const char* to, const std::string& from) : cd(iconv_open(to, from.c_str())) {}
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

enum class Mode { Detecting, Utf8, Utf16Le, Utf16Be, Utf32Le, Utf32Be, Iconv };

struct Bom {
  std::string_view bytes;
  Mode mode;
};

// UTF-32 LE before UTF-16 LE: FF FE opens both, and a UTF-16 file does not begin with U+0000.
constexpr std::array<Bom, 5> BOMS{{
    {{"\xEF\xBB\xBF", 3}, Mode::Utf8},
    {{"\xFF\xFE\0\0", 4}, Mode::Utf32Le},
    {{"\xFF\xFE", 2}, Mode::Utf16Le},
    {{"\xFE\xFF", 2}, Mode::Utf16Be},
    {{"\0\0\xFE\xFF", 4}, Mode::Utf32Be},
}};

std::uint32_t read16(const unsigned char* p, bool bigEndian) {
  return bigEndian ? (p[0] << 8) | p[1] : p[0] | (p[1] << 8);
}

std::uint32_t read32(const unsigned char* p, bool bigEndian) {
  return bigEndian ? (std::uint32_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3]
                   : p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
}

}  // namespace

struct ListFileDecoder::State {
  std::string fileName;
  std::string encoding;  // for a file without a byte-order mark
  Mode mode = Mode::Detecting;
  // Bytes of a byte-order mark or character that the next piece may complete.
  std::string pending;
  std::uint64_t offset = 0;  // where in the file pending[0], or the next byte, stands
  std::unique_ptr<Iconv> converter;
  std::u16string wide;  // text on its way to UTF-8

  [[noreturn]] void invalidAt(std::size_t position, const std::string& why = {}) const {
    fail(fileName, "invalid " + encodingName() + " at byte " + std::to_string(offset + position) +
                       (why.empty() ? "" : " (" + why + ")"));
  }

  std::string encodingName() const {
    switch (mode) {
      case Mode::Utf8:
        return "UTF-8";
      case Mode::Utf16Le:
      case Mode::Utf16Be:
        return "UTF-16";
      case Mode::Utf32Le:
      case Mode::Utf32Be:
        return "UTF-32";
      default:
        return encoding;
    }
  }

  // Settles the encoding once the first bytes show whether a byte-order mark opens the file.
  // Returns false while `pending` could still grow into one.
  bool detect(bool final) {
    for (const Bom& bom : BOMS) {
      if (!final && pending.size() < bom.bytes.size() && bom.bytes.starts_with(pending)) {
        return false;
      }
    }
    for (const Bom& bom : BOMS) {
      if (std::string_view(pending).starts_with(bom.bytes)) {
        mode = bom.mode;
        pending.erase(0, bom.bytes.size());
        offset += bom.bytes.size();
        return true;
      }
    }
    if (isUtf8(encoding)) {
      mode = Mode::Utf8;
      return true;
    }
    converter = std::make_unique<Iconv>(HOST_UTF16, encoding);
    if (!converter->isOpen()) {
      fail(fileName,
           "cannot read text in " + encoding + ": " + std::generic_category().message(errno));
    }
    mode = Mode::Iconv;
    return true;
  }

  // Appends the text of the whole characters at the start of `bytes`; returns how many bytes
  // they took. Throws at the first invalid one.
  std::size_t decode(std::string_view bytes, std::u16string& out) {
    switch (mode) {
      case Mode::Utf8: {
        const Utf8Decoded decoded = AppendUtf16FromUtf8(bytes, out, Utf8Input::Partial);
        if (decoded.invalid) invalidAt(decoded.consumed);
        return decoded.consumed;
      }
      case Mode::Utf16Le:
      case Mode::Utf16Be:
        return decodeUtf16(bytes, out, mode == Mode::Utf16Be);
      case Mode::Utf32Le:
      case Mode::Utf32Be:
        return decodeUtf32(bytes, out, mode == Mode::Utf32Be);
      case Mode::Iconv:
        return decodeIconv(bytes, out);
      case Mode::Detecting:
        break;
    }
    return 0;
  }

  // The same for text kept in UTF-8: a UTF-8 file's bytes are only checked, the others go
  // through UTF-16.
  std::size_t decode(std::string_view bytes, std::string& out) {
    if (mode == Mode::Utf8) {
      const Utf8Decoded checked = CheckUtf8(bytes, Utf8Input::Partial);
      out.append(bytes.substr(0, checked.consumed));
      if (checked.invalid) invalidAt(checked.consumed);
      return checked.consumed;
    }
    wide.clear();
    try {
      const std::size_t consumed = decode(bytes, wide);
      AppendUtf8FromUtf16(wide, out);
      return consumed;
    } catch (const ListFileError&) {
      AppendUtf8FromUtf16(wide, out);  // the text before the invalid bytes stays
      throw;
    }
  }

  std::size_t decodeUtf16(std::string_view bytes, std::u16string& out, bool bigEndian) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    const std::size_t start = out.size();
    out.resize(start + size / 2);
    char16_t* dst = out.data() + start;
    // What was decoded stays, and only that: no room reserved for the rest is left behind.
    const auto stop = [&](std::size_t at, const char* what) {
      out.resize(static_cast<std::size_t>(dst - out.data()));
      invalidAt(at, what);
    };
    std::size_t i = 0;
    while (i + 2 <= size) {
      const std::uint32_t unit = read16(in + i, bigEndian);
      if (unit < 0xD800 || unit > 0xDFFF) {
        *dst++ = static_cast<char16_t>(unit);
        i += 2;
        continue;
      }
      if (unit >= 0xDC00) stop(i, "lone surrogate");
      if (i + 4 > size) break;  // its partner may open the next piece
      const std::uint32_t low = read16(in + i + 2, bigEndian);
      if (low < 0xDC00 || low > 0xDFFF) stop(i, "lone surrogate");
      *dst++ = static_cast<char16_t>(unit);
      *dst++ = static_cast<char16_t>(low);
      i += 4;
    }
    out.resize(static_cast<std::size_t>(dst - out.data()));
    return i;
  }

  std::size_t decodeUtf32(std::string_view bytes, std::u16string& out, bool bigEndian) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    const std::size_t start = out.size();
    out.resize(start + size / 4 * 2);
    char16_t* dst = out.data() + start;
    const auto stop = [&](std::size_t at, const char* what) {
      out.resize(static_cast<std::size_t>(dst - out.data()));
      invalidAt(at, what);
    };
    std::size_t i = 0;
    for (; i + 4 <= size; i += 4) {
      const std::uint32_t c = read32(in + i, bigEndian);
      if (c >= 0xD800 && c <= 0xDFFF) stop(i, "surrogate");
      if (c > 0x10FFFF) stop(i, "beyond U+10FFFF");
      if (c < 0x10000) {
        *dst++ = static_cast<char16_t>(c);
      } else {
        *dst++ = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
        *dst++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
      }
    }
    out.resize(static_cast<std::size_t>(dst - out.data()));
    return i;
  }

  std::size_t decodeIconv(std::string_view bytes, std::u16string& out) {
    char* in = const_cast<char*>(bytes.data());  // iconv's signature; it does not write there
    std::size_t inLeft = bytes.size();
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
      if (error == EILSEQ) invalidAt(static_cast<std::size_t>(in - bytes.data()));
      failErrno(fileName, error);
    }
    return static_cast<std::size_t>(in - bytes.data());
  }
};

ListFileDecoder::ListFileDecoder(std::string fileName)
    : ListFileDecoder(std::move(fileName), SystemEncoding()) {}

ListFileDecoder::ListFileDecoder(std::string fileName, std::string encoding)
    : state(std::make_unique<State>()) {
  state->fileName = std::move(fileName);
  state->encoding = std::move(encoding);
}

ListFileDecoder::~ListFileDecoder() = default;

namespace {

void appendText(std::u16string_view text, std::u16string& out) { out.append(text); }
void appendText(std::u16string_view text, std::string& out) { AppendUtf8FromUtf16(text, out); }

}  // namespace

template <typename Text>
void ListFileDecoder::feedText(std::string_view bytes, Text& out) {
  State& s = *state;
  if (s.mode == Mode::Detecting) {
    const std::size_t take = std::min(bytes.size(), 4 - s.pending.size());
    s.pending.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    if (!s.detect(false)) return;
  }
  // Finish the character cut off by the last piece with just enough of this one that the whole
  // piece need not be copied. iconv's characters have no fixed bound, so it gets all of it.
  // Also decodes what detection held back, when no bytes follow.
  while (!s.pending.empty()) {
    const std::size_t before = s.pending.size();
    const std::size_t take =
        s.mode == Mode::Iconv ? bytes.size() : std::min<std::size_t>(bytes.size(), 8);
    s.pending.append(bytes.substr(0, take));
    const std::size_t consumed = s.decode(s.pending, out);
    s.offset += consumed;
    if (consumed >= before) {
      bytes.remove_prefix(consumed - before);
      s.pending.clear();
    } else {
      bytes.remove_prefix(take);
      s.pending.erase(0, consumed);
    }
    if (bytes.empty()) return;
  }
  const std::size_t consumed = s.decode(bytes, out);
  s.offset += consumed;
  s.pending.assign(bytes.substr(consumed));
}

template <typename Text>
void ListFileDecoder::finishText(Text& out) {
  State& s = *state;
  if (s.mode == Mode::Detecting) {
    s.detect(true);
    const std::size_t consumed = s.decode(s.pending, out);
    s.offset += consumed;
    s.pending.erase(0, consumed);
  }
  if (!s.pending.empty()) {
    fail(s.fileName, "file ends inside a " + s.encodingName() + " character (byte " +
                         std::to_string(s.offset) + ")");
  }
  if (s.mode == Mode::Iconv) {
    // Lets a stateful encoding emit what it still holds back.
    std::array<char16_t, 16> tail;
    char* outPtr = reinterpret_cast<char*>(tail.data());
    std::size_t outLeft = sizeof tail;
    if (iconv(s.converter->handle(), nullptr, nullptr, &outPtr, &outLeft) !=
        static_cast<std::size_t>(-1)) {
      appendText(std::u16string_view(tail.data(), (sizeof tail - outLeft) / sizeof(char16_t)), out);
    }
  }
}

void ListFileDecoder::feed(std::string_view bytes, std::u16string& out) { feedText(bytes, out); }
void ListFileDecoder::feed(std::string_view bytes, std::string& out) { feedText(bytes, out); }
void ListFileDecoder::finish(std::u16string& out) { finishText(out); }
void ListFileDecoder::finish(std::string& out) { finishText(out); }

namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd(fd) {}
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd; }
  // Closes now, so the caller sees the error a delayed write may only report here.
  int close() {
    const int result = ::close(fd);
    fd = -1;
    return result;
  }

 private:
  int fd;
};

// The permission bits a new file gets. umask() can only be read by setting it; setting 0077 for
// that instant keeps a file another thread creates meanwhile private rather than open.
mode_t newFileMode() {
  const mode_t mask = ::umask(0077);
  ::umask(mask);
  return 0666 & ~mask;
}

std::string encodeText(const std::string& path, std::u16string_view text,
                       const std::string& encoding) {
  const std::size_t lone = FindLoneSurrogate(text);
  if (lone != std::u16string_view::npos) {
    fail(path, "the text holds a lone surrogate at unit " + std::to_string(lone) +
                   ", which no Unicode file can carry");
  }
  std::string bytes;
  if (isUtf8(encoding)) {
    AppendUtf8FromUtf16(text, bytes);
    return bytes;
  }

  Iconv converter(encoding.c_str(), HOST_UTF16);
  if (!converter.isOpen()) {
    fail(path, "cannot write text in " + encoding + ": " + std::generic_category().message(errno));
  }
  char* in = const_cast<char*>(reinterpret_cast<const char*>(text.data()));
  std::size_t inLeft = text.size() * sizeof(char16_t);
  bool representable = true;
  for (bool flushing = false;;) {
    const std::size_t start = bytes.size();
    const std::size_t room = inLeft + 64;
    bytes.resize(start + room);
    char* outPtr = bytes.data() + start;
    std::size_t outLeft = room;
    // A null input asks a stateful encoding for the bytes that return it to its initial state.
    const std::size_t result = flushing
                                   ? iconv(converter.handle(), nullptr, nullptr, &outPtr, &outLeft)
                                   : iconv(converter.handle(), &in, &inLeft, &outPtr, &outLeft);
    const int error = errno;
    bytes.resize(start + room - outLeft);
    if (result == static_cast<std::size_t>(-1)) {
      if (error == E2BIG) continue;
      if (error != EILSEQ) failErrno(path, error);
      representable = false;
      break;
    }
    // A positive result counts characters iconv replaced by a lookalike: data lost all the same.
    if (result > 0) {
      representable = false;
      break;
    }
    if (flushing) break;
    flushing = true;
  }
  if (representable) return bytes;

  bytes.assign(UTF8_BOM);
  AppendUtf8FromUtf16(text, bytes);
  return bytes;
}

}  // namespace

std::u16string ReadListFile(const std::string& path) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) failErrno(path, errno);
  struct stat status;
  if (::fstat(file.get(), &status) != 0) failErrno(path, errno);
  if (S_ISDIR(status.st_mode)) failErrno(path, EISDIR);

  ListFileDecoder decoder(path);
  std::u16string text;
  if (S_ISREG(status.st_mode)) text.reserve(static_cast<std::size_t>(status.st_size));
  const auto buffer = std::make_unique<char[]>(READ_CHUNK);
  for (;;) {
    const ssize_t count = ::read(file.get(), buffer.get(), READ_CHUNK);
    if (count < 0) {
      if (errno == EINTR) continue;
      failErrno(path, errno);
    }
    if (count == 0) break;
    decoder.feed(std::string_view(buffer.get(), static_cast<std::size_t>(count)), text);
  }
  decoder.finish(text);
  return text;
}

void WriteListFile(const std::string& path, std::u16string_view text) {
  WriteListFile(path, text, SystemEncoding());
}

void WriteListFile(const std::string& path, std::u16string_view text, const std::string& encoding) {
  const std::string bytes = encodeText(path, text, encoding);

  // Renaming over a symbolic link would replace the link; write where it points instead.
  std::string target = path;
  struct stat status;
  if (::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                         &std::free);
    if (resolved) target = resolved.get();
  }
  mode_t mode;
  if (::stat(target.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) failErrno(path, EISDIR);
    // A device or pipe cannot be replaced by renaming a file over it.
    if (!S_ISREG(status.st_mode)) fail(path, "not a regular file");
    mode = status.st_mode & 07777;
  } else if (errno == ENOENT) {
    mode = newFileMode();
  } else {
    failErrno(path, errno);
  }

  std::string temporary = target + ".XXXXXX";
  FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
  if (file.get() < 0) failErrno(path, errno);
  struct Cleanup {
    const std::string& name;
    bool armed = true;
    ~Cleanup() {
      if (armed) ::unlink(name.c_str());
    }
  } cleanup{temporary};

  if (::fchmod(file.get(), mode) != 0) failErrno(path, errno);
  for (std::size_t written = 0; written < bytes.size();) {
    const ssize_t count = ::write(file.get(), bytes.data() + written, bytes.size() - written);
    if (count < 0) {
      if (errno == EINTR) continue;
      failErrno(path, errno);
    }
    written += static_cast<std::size_t>(count);
  }
  // Rename over the target only once the whole list is on disk: a crash or full disk must not
  // leave the user with half a file.
  if (::fsync(file.get()) != 0) failErrno(path, errno);
  if (file.close() != 0) failErrno(path, errno);
  if (::rename(temporary.c_str(), target.c_str()) != 0) failErrno(path, errno);
  cleanup.armed = false;
}

}  // namespace idn
