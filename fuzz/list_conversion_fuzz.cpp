// ListConverter fed in pieces of random size gives what EncodeList and DecodeList give for the
// whole text; with OnError::KeepGoing, every line is tried alike however the text arrives; and
// the UTF-8 line core gives what the UTF-16 one gives, and finds bytes that are not UTF-8 in
// the line where they stand.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/chunk_conversion.h"
#include "core/name_converter.h"
#include "fuzz/fuzz_input.h"
#include "tests/list_converter.h"
#include "tests/whole_list.h"
#include "text/utf8.h"

using idn::fuzz::check;

namespace {

bool sameErrors(const std::vector<idn::LineError>& a, const std::vector<idn::LineError>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t j = 0; j < a.size(); ++j) {
    if (a[j].number != b[j].number || a[j].text != b[j].text || a[j].message != b[j].message) {
      return false;
    }
  }
  return true;
}

std::vector<idn::LineError> linesOf(const std::vector<idn::ChunkEvent>& events) {
  std::vector<idn::LineError> lines;
  for (const idn::ChunkEvent& event : events) lines.push_back(std::get<idn::LineError>(event.what));
  return lines;
}

// The same bytes as unchecked UTF-8 text: the lines before the first bad byte convert as if
// the text ended before that byte's line, which then ends the chunk unless a line before it
// stopped the conversion.
void checkUncheckedBytes(std::string_view bytes, const idn::ListOptions& options) {
  const idn::ConvertedChunk chunk =
      idn::ConvertLines(bytes, options, *idn::MakeNameConverter(options));
  const idn::DecodedBytes valid = idn::CheckUtf8(bytes, idn::Utf8Input::Whole);
  if (!valid.invalid) {
    check(!chunk.badBytes);
    return;
  }
  const std::size_t lineStart = bytes.substr(0, valid.consumed).find_last_of("\r\n") + 1;
  const idn::ConvertedChunk before =
      idn::ConvertLines(bytes.substr(0, lineStart), options, *idn::MakeNameConverter(options));
  check(chunk.output == before.output);
  check(sameErrors(linesOf(chunk.events), linesOf(before.events)));
  check(chunk.badBytes.has_value() == !before.stopped);
  if (chunk.badBytes) {
    check(chunk.badBytes->at == valid.consumed);
    check(chunk.badBytes->cutOff == !idn::CheckUtf8(bytes, idn::Utf8Input::Partial).invalid);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the pieces; the rest is the list.
  const std::u16string text = idn::fuzz::unitsFrom(data + 1, size - 1);
  const std::vector<std::size_t> sizes = idn::fuzz::pieceSizes(text.size(), data[0]);

  for (const idn::Direction direction : {idn::Direction::Encode, idn::Direction::Decode}) {
    const idn::ListResult whole =
        direction == idn::Direction::Encode ? idn::EncodeList(text) : idn::DecodeList(text);
    for (const idn::OnError onError : {idn::OnError::Stop, idn::OnError::KeepGoing}) {
      const idn::ListOptions options{direction, onError};
      const bool keepGoing = onError == idn::OnError::KeepGoing;
      idn::ListConverter converter(options);
      std::u16string out;
      std::vector<idn::LineError> errors;
      std::size_t at = 0;
      for (const std::size_t piece : sizes) {
        converter.feed(std::u16string_view(text).substr(at, piece), out, errors);
        at += piece;
      }
      converter.finish(out, errors);

      idn::ListConverter once(options);
      std::u16string onceOut;
      std::vector<idn::LineError> onceErrors;
      once.feed(text, onceOut, onceErrors);
      once.finish(onceOut, onceErrors);
      check(out == onceOut);
      check(sameErrors(errors, onceErrors));
      check(converter.stopped() == (!keepGoing && !errors.empty()));

      if (!keepGoing) {
        check(out == whole.text);
        check(errors.size() == (whole.error ? 1u : 0u));
        if (whole.error) check(sameErrors(errors, {*whole.error}));
      }

      checkUncheckedBytes(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1),
                          options);

      // The UTF-8 core that idnlist streams through gives the same names and failures.
      if (idn::FindLoneSurrogate(text) == std::u16string::npos) {
        std::string bytes;
        idn::AppendUtf8FromUtf16(text, bytes);
        const idn::ConvertedChunk chunk =
            idn::ConvertLines(bytes, options, *idn::MakeNameConverter(options));
        std::string expected;
        idn::AppendUtf8FromUtf16(onceOut, expected);
        check(chunk.output == expected);
        check(sameErrors(linesOf(chunk.events), onceErrors));
        check(chunk.stopped == converter.stopped());
      }
    }
  }
  return 0;
}
