#include "tests/list_converter.h"

#include <stdexcept>

#include "codec/punycode.h"
#include "core/names_in_text.h"
#include "text/name_text.h"
#include "text/utf8.h"

namespace idn {

namespace {

constexpr char16_t RESULT_TERMINATOR = u'\n';

constexpr char16_t BYTE_ORDER_MARK = 0xFEFF;

std::u16string_view trim(std::u16string_view line) {
  std::size_t begin = 0;
  std::size_t end = line.size();
  // A byte-order mark opening a line is what is left where files were joined, never a name's.
  while (begin < end && (IsWhiteSpace(line[begin]) || line[begin] == BYTE_ORDER_MARK)) ++begin;
  while (end > begin && IsWhiteSpace(line[end - 1])) --end;
  return line.substr(begin, end - begin);
}

// A line of UTF-16 text and its line break: appends both to `out` with the names converted, and
// the failing names to `errors` as line `number`. A line holding a lone surrogate, which UTF-8
// cannot carry, fails whole and is written as it was. Returns false if the line or a name in it
// failed.
bool convertTextLine(std::u16string_view line, std::u16string_view lineBreak, std::size_t number,
                     Direction direction, NameConverter& names, std::u16string& out,
                     std::vector<LineError>& errors) {
  const std::size_t lone = FindLoneSurrogate(line);
  if (lone != std::u16string_view::npos) {
    std::string before;
    AppendUtf8FromUtf16(line.substr(0, lone), before);
    errors.push_back(LineError{
        number, std::u16string(line),
        "holds a lone surrogate " + CodePointName(line[lone]) + ", which is not text",
        1 + CountCharacters(before)});
    out.append(line).append(lineBreak);
    return false;
  }
  std::string bytes, converted;
  AppendUtf8FromUtf16(line, bytes);
  std::vector<NameError> failed;
  // From UTF-16 the bytes are UTF-8 throughout.
  ConvertNamesInLine(bytes, direction, names, converted, failed);
  AppendUtf16FromUtf8(converted, out, Utf8Input::Whole);
  out.append(lineBreak);
  for (NameError& error : failed) {
    std::u16string name;
    AppendUtf16FromUtf8(error.name, name, Utf8Input::Whole);
    errors.push_back(LineError{number, std::move(name), std::move(error.message), error.column});
  }
  return failed.empty();
}

}  // namespace

ListConverter::ListConverter(const ListOptions& options)
    : options(options),
      names(options.lines == LineHolds::Text ? MakeNameConverter(options) : nullptr) {
  // The standards are held to ICU itself (uts46_whole_name), not to this.
  if (options.rules.standard() && options.lines != LineHolds::Text) {
    throw std::invalid_argument("ListConverter converts names by plain Punycode alone");
  }
}

ListConverter::~ListConverter() = default;

void ListConverter::feed(std::u16string_view text, std::u16string& out,
                         std::vector<LineError>& errors) {
  // An empty piece (a read that completed no character) must not forget a CR that ended the
  // piece before it, or the LF after it counts as one more line.
  if (halted || text.empty()) return;
  std::size_t begin = 0;
  if (afterCr && text.front() == u'\n') {
    begin = 1;
    if (options.lines == LineHolds::Text) out.push_back(u'\n');
  }
  afterCr = false;
  for (std::size_t j = begin; j < text.size(); ++j) {
    const char16_t c = text[j];
    if (c != u'\n' && c != u'\r') continue;
    const std::size_t lineEnd = j;
    if (c == u'\r') {
      if (j + 1 == text.size()) {
        afterCr = true;
      } else if (text[j + 1] == u'\n') {
        ++j;
      }
    }
    const std::u16string_view lineBreak = text.substr(lineEnd, j + 1 - lineEnd);
    if (pending.empty()) {
      convertLine(text.substr(begin, lineEnd - begin), lineBreak, out, errors);
    } else {
      pending.append(text.substr(begin, lineEnd - begin));
      convertLine(pending, lineBreak, out, errors);
      pending.clear();
    }
    begin = j + 1;
    if (halted) return;
  }
  pending.append(text.substr(begin));
}

void ListConverter::finish(std::u16string& out, std::vector<LineError>& errors) {
  if (halted || pending.empty()) return;
  convertLine(pending, {}, out, errors);
  pending.clear();
}

void ListConverter::convertLine(std::u16string_view line, std::u16string_view lineBreak,
                                std::u16string& out, std::vector<LineError>& errors) {
  ++lineNumber;
  if (options.lines == LineHolds::Text) {
    // As in the UTF-8 core: a byte-order mark opening a line is where files were joined.
    if (line.starts_with(BYTE_ORDER_MARK)) line.remove_prefix(1);
    const std::size_t start = out.size();
    const std::size_t failed = errors.size();
    if (convertTextLine(line, lineBreak, lineNumber, options.direction, *names, out, errors) ||
        options.onError == OnError::KeepGoing) {
      return;
    }
    out.resize(start);
    errors.resize(failed + 1);
    halted = true;
    return;
  }
  const std::u16string_view name = trim(line);
  if (name.empty()) return;
  NameOutcome outcome;
  try {
    if (options.direction == Direction::Encode) {
      Punycode::EncodingDomain(name, out);
    } else {
      // Refuses a name that holds or decodes to a lone surrogate, which no file or pane could
      // hold as text.
      Punycode::DecodingDomain(name, out);
    }
  } catch (const PunycodeError& error) {
    outcome = NameOutcome::Failed(error.what());
  }
  if (outcome.status == NameOutcome::Status::Converted) {
    out.push_back(RESULT_TERMINATOR);
    return;
  }
  errors.push_back(LineError{lineNumber, std::u16string(line), std::move(outcome.reason)});
  if (options.onError == OnError::Stop) halted = true;
}

}  // namespace idn
