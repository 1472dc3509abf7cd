// Text mode on any bytes: the names found stand in order inside the line, hold only name
// characters and no full stop at either end, and everything between them comes out as it was;
// and text cut into whole-line chunks, as idnlist cuts what it reads, or fed to the window's
// converter in pieces, converts as the whole does; bytes that are not UTF-8 stop the text, or are
// kept under KeepGoing.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/chunk_conversion.h"
#include "core/name_converter.h"
#include "core/names_in_text.h"
#include "fuzz/chunked.h"
#include "fuzz/fuzz_input.h"
#include "tests/list_converter.h"
#include "text/utf8.h"

namespace {

using idn::fuzz::check;

bool isAsciiNameByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.';
}

bool startsOrEndsWithFullStop(std::string_view name) {
  for (const std::string_view stop : {"。", "．", "｡"}) {
    if (name.starts_with(stop) || name.ends_with(stop)) return true;
  }
  return name.front() == '.' || name.back() == '.';
}

// The names the finder hands out, checked against what any name must be.
std::vector<idn::NameSpan> namesIn(std::string_view line, idn::Direction direction) {
  std::vector<idn::NameSpan> spans;
  idn::NameFinder finder(line, direction);
  idn::NameSpan span{};
  std::size_t after = 0;
  while (finder.next(span)) {
    check(span.begin >= after && span.size > 0 && span.begin + span.size <= line.size());
    const std::string_view name = line.substr(span.begin, span.size);
    check(!startsOrEndsWithFullStop(name));
    for (const char c : name) check(static_cast<unsigned char>(c) >= 0x80 || isAsciiNameByte(c));
    // A name is a longest run: the bytes beside it are no ASCII name characters.
    check(span.begin == 0 || !isAsciiNameByte(line[span.begin - 1]) || line[span.begin - 1] == '.');
    after = span.begin + span.size;
    check(after == line.size() || !isAsciiNameByte(line[after]) || line[after] == '.');
    spans.push_back(span);
  }
  return spans;
}

// Gives every name back as it was, or refuses every one.
class Mirror final : public idn::NameConverter {
 public:
  explicit Mirror(bool refuses) : refuses(refuses) {}
  idn::NameOutcome convert(std::string_view name, std::string& out) override {
    if (refuses) return idn::NameOutcome::Failed("refused");
    out.append(name);
    return idn::NameOutcome::Converted();
  }

 private:
  bool refuses;
};

// `text` in whole-line chunks, as the pipeline cuts what it reads: a CR ends a chunk only once
// the byte after it is known.
idn::ConvertedChunk inLineChunks(std::string_view text, const std::vector<std::size_t>& sizes,
                                 const idn::ListOptions& options) {
  const std::unique_ptr<idn::NameConverter> names = idn::MakeNameConverter(options);
  const auto lastLineEnd = [&](std::size_t sent, std::size_t read) {
    std::size_t end = read;
    while (end > sent && !(text[end - 1] == '\n' || (text[end - 1] == '\r' && end < read))) --end;
    return end;
  };
  return idn::fuzz::inChunks(text, sizes, lastLineEnd, [&](std::string_view chunk) {
    return idn::ConvertLines(chunk, options, *names);
  });
}

// `text` without the byte-order mark that may open each of its lines.
std::string withoutOpeningMarks(std::string_view text) {
  constexpr std::string_view MARK = "\xEF\xBB\xBF";
  std::string kept;
  bool lineStarts = true;
  for (std::size_t j = 0; j < text.size(); ++j) {
    if (lineStarts && text.substr(j).starts_with(MARK)) j += MARK.size();
    if (j == text.size()) break;
    kept += text[j];
    lineStarts = text[j] == '\n' || (text[j] == '\r' && (j + 1 == text.size() || text[j + 1] != '\n'));
  }
  return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the pieces; the rest is the text.
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::vector<std::size_t> sizes = idn::fuzz::pieceSizes(text.size(), data[0]);
  for (const idn::Direction direction : {idn::Direction::Encode, idn::Direction::Decode}) {
    const std::unique_ptr<idn::NameConverter> codec = idn::MakeNameConverter({direction});
    const std::vector<idn::NameSpan> spans = namesIn(text, direction);

    // A converter that gives each name back, or refuses every one, gives the text back.
    for (const bool refuses : {false, true}) {
      Mirror mirror(refuses);
      std::string out;
      std::vector<idn::NameError> errors;
      const idn::LineConversion conversion =
          idn::ConvertNamesInLine(text, direction, mirror, out, errors);
      check(out == text);
      check(conversion.converted == (!refuses || spans.empty()));
      // The scan finds bytes that are not UTF-8 as the UTF-8 checker does.
      const idn::DecodedBytes checked = idn::CheckUtf8(text, idn::Utf8Input::Whole);
      check(conversion.utf8 == (!checked.invalid && checked.consumed == text.size()));
      check(errors.size() == (refuses ? spans.size() : 0));
    }

    // With the codec, the bytes between the names are the text's own.
    std::string out, expected;
    std::vector<idn::NameError> errors;
    idn::ConvertNamesInLine(text, direction, *codec, out, errors);
    std::size_t copied = 0;
    std::size_t failed = 0;
    for (const idn::NameSpan& span : spans) {
      expected.append(text.substr(copied, span.begin - copied));
      const std::string_view name = text.substr(span.begin, span.size);
      const idn::NameOutcome outcome = codec->convert(name, expected);
      if (outcome.status != idn::NameOutcome::Status::Converted) {
        expected.append(name);
        check(failed < errors.size() && errors[failed].name == name &&
              errors[failed].message == outcome.reason);
        ++failed;
      }
      copied = span.begin + span.size;
    }
    expected.append(text.substr(copied));
    check(out == expected);
    check(failed == errors.size());

    for (const idn::OnError onError : {idn::OnError::Stop, idn::OnError::KeepGoing}) {
      const idn::ListOptions options{direction, onError, idn::LineHolds::Text};
      const idn::ConvertedChunk whole = idn::ConvertLines(text, options, *codec);
      // The list core takes unchecked text: bytes that are not UTF-8 end it at their line, or
      // under KeepGoing are copied and fail their line.
      if (idn::CheckUtf8(text, idn::Utf8Input::Whole).invalid) {
        if (onError == idn::OnError::Stop) {
          check(whole.badBytes.has_value() || whole.stopped);
        } else {
          check(!whole.badBytes.has_value() && whole.counts.failed > 0);
        }
        continue;
      }
      const idn::ConvertedChunk pieces = inLineChunks(text, sizes, options);
      check(pieces.output == whole.output);
      check(idn::fuzz::sameEvents(pieces.events, whole.events));
      check(pieces.stopped == whole.stopped);
      // Without failures the whole text is the converted lines, line breaks and all, but for a
      // byte-order mark opening a line, which the list core drops.
      if (whole.events.empty()) check(whole.output == withoutOpeningMarks(out));

      // The window's converter, fed UTF-16 in pieces, gives the same.
      std::u16string wide;
      const idn::DecodedBytes decoded = idn::AppendUtf16FromUtf8(text, wide, idn::Utf8Input::Whole);
      if (decoded.invalid || decoded.consumed != text.size()) continue;
      idn::ListConverter converter(options);
      std::u16string wideOut;
      std::vector<idn::LineError> wideErrors;
      std::size_t at = 0;
      for (const std::size_t piece : idn::fuzz::pieceSizes(wide.size(), data[0])) {
        converter.feed(std::u16string_view(wide).substr(at, piece), wideOut, wideErrors);
        at += piece;
      }
      converter.finish(wideOut, wideErrors);
      std::string bytes;
      idn::AppendUtf8FromUtf16(wideOut, bytes);
      check(bytes == whole.output);
      check(wideErrors.size() == whole.events.size());
      for (std::size_t j = 0; j < wideErrors.size(); ++j) {
        const idn::LineError& a = wideErrors[j];
        const idn::LineError& b = std::get<idn::LineError>(whole.events[j].what);
        check(a.number == b.number && a.column == b.column && a.text == b.text &&
              a.message == b.message);
      }
      check(converter.stopped() == whole.stopped);
    }
  }
  return 0;
}
