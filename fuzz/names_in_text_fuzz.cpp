// Text mode on any bytes: the names found stand in order inside the line, hold only name
// characters and no full stop at either end, and everything between them comes out as it was.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "batch/names_in_text.h"
#include "batch/utf8.h"
#include "codec/punycode.h"
#include "fuzz/fuzz_input.h"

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

bool codec(idn::Direction direction, std::string_view name, std::string& out,
           std::string& reason) {
  std::u16string wide;
  idn::AppendUtf16FromUtf8(name, wide, idn::Utf8Input::Whole);
  try {
    const std::u16string converted = direction == idn::Direction::Encode
                                         ? idn::Punycode::EncodingDomain(wide)
                                         : idn::Punycode::DecodingDomain(wide);
    idn::AppendUtf8FromUtf16(converted, out);
    return true;
  } catch (const idn::PunycodeError& error) {
    reason = error.what();
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  for (const idn::Direction direction : {idn::Direction::Encode, idn::Direction::Decode}) {
    const std::vector<idn::NameSpan> spans = namesIn(line, direction);

    // A converter that gives each name back, or fails every one, gives the line back.
    for (const bool fails : {false, true}) {
      std::string out;
      std::vector<idn::NameError> errors;
      const bool converted = idn::ConvertNamesInLine(
          line, direction,
          [fails](std::string_view name, std::string& to, std::string& reason) {
            if (fails) {
              reason = "refused";
              return false;
            }
            to.append(name);
            return true;
          },
          out, errors);
      check(out == line);
      check(converted == (!fails || spans.empty()));
      check(errors.size() == (fails ? spans.size() : 0));
    }

    // With the codec, the bytes between the names are the line's own.
    std::string out, expected;
    std::vector<idn::NameError> errors;
    idn::ConvertNamesInLine(
        line, direction,
        [direction](std::string_view name, std::string& to, std::string& reason) {
          return codec(direction, name, to, reason);
        },
        out, errors);
    std::size_t copied = 0;
    std::size_t failed = 0;
    for (const idn::NameSpan& span : spans) {
      expected.append(line.substr(copied, span.begin - copied));
      const std::string_view name = line.substr(span.begin, span.size);
      std::string reason;
      if (!codec(direction, name, expected, reason)) {
        expected.append(name);
        check(failed < errors.size() && errors[failed].name == name &&
              errors[failed].message == reason);
        ++failed;
      }
      copied = span.begin + span.size;
    }
    expected.append(line.substr(copied));
    check(out == expected);
    check(failed == errors.size());
  }
  return 0;
}
