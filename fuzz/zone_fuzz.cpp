// Zone files on any bytes: the scanner's entries cover the text end to end, its name fields stand
// in order inside their entries on the lines it says; and a zone cut where the reader's entry
// ends say, fed in pieces as a file is read, converts as the whole does.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/name_converter.h"
#include "core/zone_conversion.h"
#include "core/zone_scanner.h"
#include "fuzz/chunked.h"
#include "fuzz/fuzz_input.h"

namespace {

using idn::fuzz::check;

std::size_t lineOf(std::string_view text, std::size_t at) {
  std::size_t line = 1;
  for (std::size_t j = 0; j < at; ++j) {
    if (text[j] == '\n' || (text[j] == '\r' && (j + 1 == text.size() || text[j + 1] != '\n'))) {
      ++line;
    }
  }
  return line;
}

void checkEntries(std::string_view text) {
  idn::ZoneScanner scanner(text);
  idn::ZoneEntry entry;
  std::size_t end = 0, lines = 0;
  while (scanner.next(entry)) {
    check(entry.begin == end && entry.end > entry.begin && entry.end <= text.size());
    check(entry.firstLine == lines + 1);
    std::size_t after = entry.begin;
    for (const idn::ZoneName& name : entry.names) {
      check(name.begin >= after && name.size > 0 && name.begin + name.size <= entry.end);
      check(name.lineStart <= name.begin && name.line == lineOf(text, name.begin));
      after = name.begin + name.size;
    }
    if (entry.fault) check(entry.fault->at >= entry.begin && entry.fault->at < entry.end);
    end = entry.end;
    lines += entry.lines;
  }
  check(end == text.size());
}

// The zone in chunks cut as the reader cuts them: after each piece read, at the last end of an
// entry ZoneEntryEnds has found.
idn::ConvertedChunk inEntryChunks(std::string_view text, const std::vector<std::size_t>& sizes,
                                  const idn::ListOptions& options, idn::NameConverter& names) {
  idn::ZoneEntryEnds ends;
  const auto lastEntryEnd = [&](std::size_t sent, std::size_t read) {
    const std::size_t end = ends.lastEnd(text.substr(sent, read - sent));
    if (end > 0) ends.drop(end);
    return sent + end;
  };
  return idn::fuzz::inChunks(text, sizes, lastEntryEnd, [&](std::string_view chunk) {
    return idn::ConvertZone(chunk, options, names);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the pieces; the rest is the zone.
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  checkEntries(text);
  for (const idn::Direction direction : {idn::Direction::Encode, idn::Direction::Decode}) {
    for (const idn::OnError onError : {idn::OnError::Stop, idn::OnError::KeepGoing}) {
      const idn::ListOptions options{direction, onError, idn::LineHolds::Zone};
      const std::unique_ptr<idn::NameConverter> names = idn::MakeNameConverter(options);
      const idn::ConvertedChunk whole = idn::ConvertZone(text, options, *names);
      // Bytes that are not UTF-8 end the zone at their entry, in whichever chunk it falls.
      if (whole.badBytes) continue;
      const idn::ConvertedChunk pieces =
          inEntryChunks(text, idn::fuzz::pieceSizes(text.size(), data[0]), options, *names);
      check(pieces.output == whole.output);
      check(idn::fuzz::sameEvents(pieces.events, whole.events));
      check(pieces.stopped == whole.stopped);
    }
  }
  return 0;
}
