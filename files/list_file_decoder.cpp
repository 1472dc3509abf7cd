#include "files/list_file_decoder.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

#include "files/byte_order_mark.h"
#include "files/system_encoding.h"
#include "files/utf_decoders.h"
#include "platform/system_text.h"
#include "text/byte_scan.h"
#include "text/utf8.h"

namespace idn {

namespace {

// "an EUC-JP character", "a UTF-8 character": the article goes by how the name is read out.
std::string withArticle(const std::string& name) {
  const char first = name.empty() ? ' ' : name[0];
  return (std::string_view("AEIOaeio").find(first) != std::string_view::npos ? "an " : "a ") + name;
}

// How much of the first line outside ASCII is held to judge whether the file is UTF-8: a line
// longer than this is judged by its start.
constexpr std::size_t SNIFF_LIMIT = std::size_t{64} << 10;

}  // namespace

bool IsUtf8Name(std::string_view encoding) {
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  std::string name;
  for (char c : encoding) name += upper(c);
  return name == "UTF-8" || name == "UTF8";
}

class ListFileDecoder::State {
 public:
  State(std::string fileName, std::string encoding)
      : fileName(std::move(fileName)), encoding(std::move(encoding)) {}

  template <typename Text>
  void feed(std::string_view bytes, Text& out) {
    counted(out, [&] { feedText(bytes, out); });
  }

  template <typename Text>
  void finish(Text& out) {
    counted(out, [&] { finishText(out); });
  }

  // A UTF-8 file's text is its bytes after the byte-order mark.
  ListFileError uncheckedFault(std::uint64_t position, bool fileEnds, std::uint64_t line) const {
    return fileEnds ? cutOffAt(markSize + position, line)
                    : invalidBytesAt(markSize + position, line);
  }

 private:
  // Runs `step`, which gives out text, counting the line breaks in that text (a CR LF is one),
  // so an error can name its line. Text that passes as it is goes uncounted: whoever finds a
  // fault in it knows the line.
  template <typename Text, typename Step>
  void counted(Text& out, Step step) {
    const std::size_t start = out.size();
    // Text kept in UTF-8 that had to be decoded is in `wide` until the piece is done.
    faultLine = [this, &out, start] {
      bool cr = afterCr;
      std::uint64_t breaks = breaksIn(out, start, cr);
      if constexpr (std::is_same_v<Text, std::string>) breaks += breaksIn(wide, 0, cr);
      return lines + breaks + 1;
    };
    step();
    faultLine = nullptr;
    if (!passesAsItIs(out)) lines += breaksIn(out, start, afterCr);
  }

  template <typename Text>
  bool passesAsItIs(const Text&) const {
    return std::is_same_v<Text, std::string> && !system && form == UnicodeForm::Utf8;
  }

  template <typename Text>
  static std::uint64_t breaksIn(const Text& out, std::size_t start, bool& cr) {
    std::uint64_t breaks = 0;
    for (std::size_t i = start; i < out.size(); ++i) {
      const auto c = out[i];
      if (c == '\n') {
        breaks += cr ? 0 : 1;
      } else if (c == '\r') {
        ++breaks;
      }
      cr = c == '\r';
    }
    return breaks;
  }

  template <typename Text>
  void feedText(std::string_view bytes, Text& out) {
    if (!detected) {
      const std::size_t take = std::min(bytes.size(), 4 - pending.size());
      pending.append(bytes.substr(0, take));
      bytes.remove_prefix(take);
      if (!detect(false)) return;
      if (sniffing) watch(std::exchange(pending, {}), out);
    }
    watch(bytes, out);
  }

  template <typename Text>
  void finishText(Text& out) {
    if (!detected) {
      detect(true);
      if (sniffing) {
        watch(std::exchange(pending, {}), out);
      } else {
        stream({}, out);
      }
    }
    if (sniffing && !held.empty()) decide(Utf8Input::Whole, out);
    sniffing = false;
    if (!pending.empty()) throw cutOffAt(offset, lineOfFault());
    if (system) finishSystem(out);
  }

  std::uint64_t lineOfFault() const { return faultLine ? faultLine() : lines + 1; }

  // A file without a mark may still be UTF-8 where the system's encoding is not: most editors
  // save it so. ASCII reads alike in both, so it goes on as the system's text up to the first
  // byte over 0x7F; the line that byte opens then decides. A file in a single-byte encoding is
  // almost never valid UTF-8 there, as an accented letter followed by an ASCII one is not.
  template <typename Text>
  void watch(std::string_view bytes, Text& out) {
    if (sniffing) {
      if (held.empty()) {
        const std::size_t ascii = FindNonAscii(bytes.data(), bytes.size());
        stream(bytes.substr(0, ascii), out);
        bytes.remove_prefix(ascii);
        if (bytes.empty()) return;
      }
      const std::size_t room = std::min(bytes.size(), SNIFF_LIMIT - held.size());
      const std::size_t take = FindLineBreak(bytes.data(), room);
      held.append(bytes.substr(0, take));
      bytes.remove_prefix(take);
      if (take == room && held.size() < SNIFF_LIMIT) return;  // the line goes on
      decide(Utf8Input::Partial, out);
    }
    stream(bytes, out);
  }

  // Settles the encoding of a file without a mark by the bytes held, then passes them on.
  template <typename Text>
  void decide(Utf8Input input, Text& out) {
    sniffing = false;
    const std::string bytes = std::exchange(held, {});
    if (pending.empty() && !CheckUtf8(bytes, input).invalid) {
      finishSystem(out);
      system.reset();
      form = UnicodeForm::Utf8;
      readAsUtf8 = true;
    }
    stream(bytes, out);
  }

  template <typename Text>
  void stream(std::string_view bytes, Text& out) {
    // Finish the character cut off by the last piece with just enough of this one that the
    // whole piece need not be copied. The system's characters have no fixed bound, so its
    // decoder gets all of it. Also decodes what detection held back, when no bytes follow.
    while (!pending.empty()) {
      const std::size_t before = pending.size();
      const std::size_t take = system ? bytes.size() : std::min<std::size_t>(bytes.size(), 8);
      pending.append(bytes.substr(0, take));
      const std::size_t consumed = decode(pending, out);
      offset += consumed;
      if (consumed >= before) {
        bytes.remove_prefix(consumed - before);
        pending.clear();
      } else {
        bytes.remove_prefix(take);
        pending.erase(0, consumed);
      }
      if (bytes.empty()) return;
    }
    const std::size_t consumed = decode(bytes, out);
    offset += consumed;
    pending.assign(bytes.substr(consumed));
  }

  ListFileError invalidBytesAt(std::uint64_t at, std::uint64_t line,
                               const char* why = nullptr) const {
    // Without a mark, the reader needs to know why the file was not read as the system's text.
    if (readAsUtf8) why = "read as UTF-8, which its first line outside ASCII is";
    return ListFileError(fileName + ": invalid " + encodingName() + " at " + place(line, at) +
                         (why ? std::string(" (") + why + ")" : ""));
  }

  ListFileError cutOffAt(std::uint64_t at, std::uint64_t line) const {
    return ListFileError(fileName + ": file ends inside " + withArticle(encodingName()) +
                         " character (" + place(line, at) + ")");
  }

  // "line 3, byte 41": the line for the reader, the byte for a tool that seeks to it.
  static std::string place(std::uint64_t line, std::uint64_t byte) {
    return "line " + std::to_string(line) + ", byte " + std::to_string(byte);
  }

  [[noreturn]] void invalidAt(std::size_t position, const char* why = nullptr) const {
    throw invalidBytesAt(offset + position, lineOfFault(), why);
  }

  std::string encodingName() const { return system ? encoding : UnicodeFormName(form); }

  // Settles the encoding once the first bytes show whether a byte-order mark opens the file.
  // Returns false while `pending` could still grow into one.
  bool detect(bool whole) {
    const Sniffed sniffed = SniffByteOrderMark(pending, whole);
    if (sniffed.undecided) return false;
    detected = true;
    if (sniffed.marked) {
      form = sniffed.form;
      pending.erase(0, sniffed.markSize);
      offset += sniffed.markSize;
      markSize = sniffed.markSize;
    } else if (!IsUtf8Name(encoding)) {
      system = std::make_unique<SystemDecoder>(encoding, fileName);
      sniffing = true;
    }
    return true;
  }

  // Appends the text of the whole characters at the start of `bytes`; returns how many bytes
  // they took. Throws at the first invalid one.
  std::size_t decode(std::string_view bytes, std::u16string& out) {
    if (system) {
      const DecodedBytes decoded = system->decode(bytes, out);
      if (decoded.invalid) invalidAt(decoded.consumed);
      return decoded.consumed;
    }
    DecodedUnits decoded{0, nullptr};
    switch (form) {
      case UnicodeForm::Utf8: {
        const DecodedBytes utf8 = AppendUtf16FromUtf8(bytes, out, Utf8Input::Partial);
        if (utf8.invalid) invalidAt(utf8.consumed);
        return utf8.consumed;
      }
      case UnicodeForm::Utf16Le:
      case UnicodeForm::Utf16Be:
        decoded = AppendUtf16FromUtf16Bytes(bytes, form == UnicodeForm::Utf16Be, out);
        break;
      case UnicodeForm::Utf32Le:
      case UnicodeForm::Utf32Be:
        decoded = AppendUtf16FromUtf32Bytes(bytes, form == UnicodeForm::Utf32Be, out);
        break;
    }
    if (decoded.invalid) invalidAt(decoded.consumed, decoded.invalid);
    return decoded.consumed;
  }

  // The same for text kept in UTF-8: a UTF-8 file's bytes pass as they are, the others go
  // through UTF-16.
  std::size_t decode(std::string_view bytes, std::string& out) {
    if (!system && form == UnicodeForm::Utf8) {
      out.append(bytes);
      return bytes.size();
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

  void finishSystem(std::u16string& out) { system->finish(out); }
  void finishSystem(std::string& out) {
    wide.clear();
    system->finish(wide);
    AppendUtf8FromUtf16(wide, out);
  }

  std::string fileName;
  std::string encoding;  // for a file without a byte-order mark
  bool detected = false;
  UnicodeForm form = UnicodeForm::Utf8;  // unless the system decodes
  std::unique_ptr<SystemDecoder> system;
  bool sniffing = false;    // no mark, and no byte over 0x7F judged yet
  std::string held;         // from the first byte over 0x7F, while its line goes on
  bool readAsUtf8 = false;  // no mark, but UTF-8 all the same
  // Bytes of a byte-order mark or character that the next piece may complete.
  std::string pending;
  std::uint64_t offset = 0;  // where in the file pending[0], or the next byte, stands
  std::uint64_t markSize = 0;
  std::u16string wide;                       // text on its way to UTF-8
  std::uint64_t lines = 0;                   // line breaks in the text given out and counted so far
  bool afterCr = false;                      // that text ends in CR, which an LF may complete
  std::function<std::uint64_t()> faultLine;  // while text is given out: the line it has reached
};

ListFileDecoder::ListFileDecoder(std::string fileName)
    : ListFileDecoder(std::move(fileName), SystemEncoding()) {}

ListFileDecoder::ListFileDecoder(std::string fileName, std::string encoding)
    : state(std::make_unique<State>(std::move(fileName), std::move(encoding))) {}

ListFileDecoder::~ListFileDecoder() = default;

void ListFileDecoder::feed(std::string_view bytes, std::u16string& out) { state->feed(bytes, out); }

void ListFileDecoder::finish(std::u16string& out) { state->finish(out); }

void ListFileDecoder::feed(std::string_view bytes, std::string& out) { state->feed(bytes, out); }

void ListFileDecoder::finish(std::string& out) { state->finish(out); }

ListFileError ListFileDecoder::uncheckedFault(std::uint64_t position, bool fileEnds,
                                              std::uint64_t line) const {
  return state->uncheckedFault(position, fileEnds, line);
}

}  // namespace idn
