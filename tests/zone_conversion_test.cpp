/*
 * Runs small zones through ConvertZone as one chunk each and checks the text, the events and the
 * counts that come back. The tables cover names that convert both ways and entries whose
 * parentheses or quotes do not match; single tests cover escapes, failing names, warnings and
 * bytes that are not UTF-8. The last test compares two readers of entry boundaries: ZoneScanner on
 * the whole text, and ZoneEntryEnds on the same text as it arrives in pieces.
 */
#include "core/zone_conversion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/named_case.h"

namespace idn {
namespace {

using idn::test::PrintTo;
using testing::HasSubstr;

// Each call makes its own name converter from the options, so no test depends on names an earlier
// one converted. The whole text is a single chunk, and its lines are counted from 1.
ConvertedChunk convert(std::string_view text, Direction direction, OnError onError = OnError::Stop,
                       ZoneOutput output = ZoneOutput::Utf8) {
  const ListOptions options{direction,        onError,       LineHolds::Zone,
                            NameRules::Plain, Work::Convert, output};
  return ConvertZone(text, options, *MakeNameConverter(options));
}

// Events hold errors and warnings in one list; this keeps the errors in their order and passes
// over the rest. A test that must rule out warnings too has to look at the events themselves.
std::vector<LineError> errorsOf(const ConvertedChunk& chunk) {
  std::vector<LineError> errors;
  for (const ChunkEvent& event : chunk.events) {
    if (const LineError* error = std::get_if<LineError>(&event.what)) errors.push_back(*error);
  }
  return errors;
}

// A zone whose names are all in Unicode form, and the same zone as encode writes it; decode
// writes it back as it was.
struct ZoneCase {
  const char* name;
  std::string unicode, ace;
};

// In the mailbox fields of SOA, RP and MINFO the first label stands for a user, not a host, so it
// stays: josé.bücher. becomes josé.xn--bcher-kva. and only the rest is encoded. Since decode must
// give back the first text exactly, a row can't hold upper case or another spelling that the
// mapping changes in a name field.
const ZoneCase ZONES[] = {
    {"OwnerForms",
     "bücher.example. A 192.0.2.1\nbücher A 192.0.2.1\n*.bücher A 192.0.2.1\n@ A 192.0.2.1\n",
     "xn--bcher-kva.example. A 192.0.2.1\nxn--bcher-kva A 192.0.2.1\n*.xn--bcher-kva A "
     "192.0.2.1\n@ A 192.0.2.1\n"},
    {"NoOwnerAfterWhiteSpace", "\tIN NS ns.пример.рф.\n  3600 NS bücher\n",
     "\tIN NS ns.xn--e1afmkfd.xn--p1ai.\n  3600 NS xn--bcher-kva\n"},
    {"TtlAndClassInEitherOrder",
     "a 300 IN CNAME bücher.\nb IN 300 CNAME bücher.\nc 1h30m CNAME bücher.\nd CLASS1 CNAME "
     "bücher.\n",
     "a 300 IN CNAME xn--bcher-kva.\nb IN 300 CNAME xn--bcher-kva.\nc 1h30m CNAME "
     "xn--bcher-kva.\nd CLASS1 CNAME xn--bcher-kva.\n"},
    {"SoaOverLinesWithMailbox",
     "@ IN SOA ns.bücher. josé.bücher. (\n  1 ; serial (sic\n  2 3 4 5 )\n",
     "@ IN SOA ns.xn--bcher-kva. josé.xn--bcher-kva. (\n  1 ; serial (sic\n  2 3 4 5 )\n"},
    {"EveryNameField",
     "a NS ü.\na CNAME ü.\na DNAME ü.\na PTR ü.\na MX 10 ü.\na SRV 0 5 80 ü.\n"
     "a RP é.ü. ü.\na AFSDB 1 ü.\na KX 1 ü.\na NAPTR 1 2 \"u\" \"E2U+sip\" \"!^.*$!x!\" ü.\n"
     "a SVCB 1 ü. alpn=h2\na HTTPS 1 ü.\na MINFO é.ü. é.ü.\na NSEC ü. A NS\n",
     "a NS xn--tda.\na CNAME xn--tda.\na DNAME xn--tda.\na PTR xn--tda.\na MX 10 xn--tda.\n"
     "a SRV 0 5 80 xn--tda.\na RP é.xn--tda. xn--tda.\na AFSDB 1 xn--tda.\na KX 1 xn--tda.\n"
     "a NAPTR 1 2 \"u\" \"E2U+sip\" \"!^.*$!x!\" xn--tda.\na SVCB 1 xn--tda. alpn=h2\n"
     "a HTTPS 1 xn--tda.\na MINFO é.xn--tda. é.xn--tda.\na NSEC xn--tda. A NS\n"},
    {"OtherFieldsStay",
     "a TXT \"bücher.example\" bücher.example\na CAA 0 issue \"ü.ca\"\na HINFO ü.x ü.y\n"
     "a TYPE2 \\# 2 c3bc\na NS \\# 2 c3bc\n",
     "a TXT \"bücher.example\" bücher.example\na CAA 0 issue \"ü.ca\"\na HINFO ü.x ü.y\n"
     "a TYPE2 \\# 2 c3bc\na NS \\# 2 c3bc\n"},
    {"Directives", "$ORIGIN bücher.example.\n$INCLUDE bücher.zone ü.example. ; ü.x\n$TTL 1h\n",
     "$ORIGIN xn--bcher-kva.example.\n$INCLUDE bücher.zone xn--tda.example. ; ü.x\n$TTL 1h\n"},
    {"CommentsAndStringsHideTheirParentheses",
     "a TXT \"(\" ; (\nb CNAME ü\nc TXT \"a\\\"(\" ( \"x\"\n  ) ; )\nd CNAME ü\n",
     "a TXT \"(\" ; (\nb CNAME xn--tda\nc TXT \"a\\\"(\" ( \"x\"\n  ) ; )\nd CNAME xn--tda\n"},
    {"ServiceLabelsStay", "_sip._tcp.bücher SRV 0 5 5060 sip.bücher.\n",
     "_sip._tcp.xn--bcher-kva SRV 0 5 5060 sip.xn--bcher-kva.\n"},
    {"LabelsWithSpecialEscapesStay", "a\\.ü.bücher CNAME ü\\032x.bücher.\n",
     "a\\.ü.xn--bcher-kva CNAME ü\\032x.xn--bcher-kva.\n"},
    {"LineBreaksAndBlankLinesStay", "\r\n; ü.de\r\na CNAME ü\r\n\r\nb CNAME ü",
     "\r\n; ü.de\r\na CNAME xn--tda\r\n\r\nb CNAME xn--tda"},
};

class ZoneConversion : public testing::TestWithParam<ZoneCase> {};

// Both directions must count the same lines and the same converted names, and give no event at
// all, so a warning fails a row as an error does.
TEST_P(ZoneConversion, EncodesTheNameFieldsAndDecodesThemBack) {
  const ConvertedChunk encoded = convert(GetParam().unicode, Direction::Encode);
  EXPECT_EQ(encoded.output, GetParam().ace);
  EXPECT_TRUE(encoded.events.empty());
  const ConvertedChunk decoded = convert(GetParam().ace, Direction::Decode);
  EXPECT_EQ(decoded.output, GetParam().unicode);
  EXPECT_TRUE(decoded.events.empty());
  EXPECT_EQ(decoded.counts.lines, encoded.counts.lines);
  EXPECT_EQ(decoded.counts.converted, encoded.counts.converted);
}
INSTANTIATE_TEST_SUITE_P(Zones, ZoneConversion, testing::ValuesIn(ZONES),
                         testing::PrintToStringParamName());

// \098 is the letter b, so escapes of ASCII are undone as well, and \195\188 are the two bytes of
// ü.
TEST(ZoneConversion, EscapedBytesAreReadAsTheCharactersTheyAre) {
  // What a server prints for "töst": the UTF-8 bytes as \DDD.
  EXPECT_EQ(convert("t\\195\\182st CNAME \\098\\195\\188cher.\n", Direction::Encode).output,
            "xn--tst-sna CNAME xn--bcher-kva.\n");
  // Escaped output writes only the bytes beyond ASCII as \DDD: the b of bücher comes out plain,
  // not as \098.
  EXPECT_EQ(convert("xn--tst-sna CNAME xn--bcher-kva.\n", Direction::Decode, OnError::Stop,
                    ZoneOutput::Escaped)
                .output,
            "t\\195\\182st CNAME b\\195\\188cher.\n");
}

// A \DDD escape stands for one byte, so 255 is the largest. \195 is in range, but it opens a
// two-byte character and a full stop follows it, which is not UTF-8.
TEST(ZoneConversion, EscapesThatAreNoByteOrNoUtf8Fail) {
  const std::vector<LineError> tooBig = errorsOf(convert("a CNAME ü\\256\n", Direction::Encode));
  ASSERT_EQ(tooBig.size(), 1u);
  EXPECT_THAT(tooBig[0].message, HasSubstr("\\256"));
  const std::vector<LineError> notUtf8 = errorsOf(convert("a CNAME \\195.de\n", Direction::Encode));
  ASSERT_EQ(notUtf8.size(), 1u);
  // Columns count from 1 and point at the start of the name: "a CNAME " takes eight places.
  EXPECT_EQ(notUtf8[0].column, 9u);
}

// The bad name also stands in a comment and in a TXT record, where it must not be read, so one
// error is expected and not three.
TEST(ZoneConversion, AFailingNameIsNamedByLineAndColumn) {
  const std::string zone = "a CNAME x\nb ( MX\n   10 xn--9.de ) ; xn--9.de\nc TXT xn--9.de\n";
  const ConvertedChunk stopped = convert("a CNAME xn--tda\n" + zone, Direction::Decode);
  const std::vector<LineError> errors = errorsOf(stopped);
  ASSERT_EQ(errors.size(), 1u);
  // The line added in front makes the name's own line the fourth, though its entry opens on the
  // third. Three spaces, "10" and a space put the name in column 7.
  EXPECT_EQ(errors[0].number, 4u);
  EXPECT_EQ(errors[0].column, 7u);
  EXPECT_EQ(errors[0].text, u"xn--9.de");
  EXPECT_EQ(stopped.counts.failed, 1u);
  EXPECT_TRUE(stopped.stopped);
  // Output stops before the whole entry, so "b ( MX" is missing too, although the name that fails
  // is on the line after it.
  EXPECT_EQ(stopped.output, "a CNAME ü\na CNAME x\n");

  const ConvertedChunk kept = convert(zone, Direction::Decode, OnError::KeepGoing);
  EXPECT_EQ(kept.output, zone);
  EXPECT_EQ(errorsOf(kept).size(), 1u);
  // Lines are counted, not entries: the zone has three entries, one of them over two lines.
  EXPECT_EQ(kept.counts.lines, 4u);
}

// Each zone's first line is "a CNAME ü".
struct FaultCase {
  const char* name;
  std::string zone;
  std::size_t line, column;
  const char* message;
  std::string keptGoing;  // what encode -k writes after the first line
};

// Columns count characters, not bytes: in "b SOA ns ü. (" the parenthesis is in column 13, though
// ü takes two bytes. An unclosed "(" takes in the rest of the zone, so the last record stays
// unconverted when kept going; a stray ")" or an open quote costs only its own line.
const FaultCase FAULTS[] = {
    {"UnclosedParenthesis", "a CNAME ü\nb SOA ns ü. (\n 1 2 3 4 5\nc CNAME ü\n", 2, 13,
     "the \"(\" opened here is never closed", "b SOA ns ü. (\n 1 2 3 4 5\nc CNAME ü\n"},
    {"StrayParenthesis", "a CNAME ü\nb CNAME ü )\nc CNAME ü\n", 2, 11, "closes no",
     "b CNAME ü )\nc CNAME xn--tda\n"},
    {"UnclosedQuote", "a CNAME ü\nb TXT \"x\nc CNAME ü\n", 2, 7, "does not end on its line",
     "b TXT \"x\nc CNAME xn--tda\n"},
};

class ZoneFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(ZoneFaults, AreErrorsWhereTheyOpened) {
  const FaultCase& fault = GetParam();
  const ConvertedChunk stopped = convert(fault.zone, Direction::Encode);
  const std::vector<LineError> errors = errorsOf(stopped);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].number, fault.line);
  EXPECT_EQ(errors[0].column, fault.column);
  EXPECT_THAT(errors[0].message, HasSubstr(fault.message));
  // Nothing of the faulty entry is written, not even the names before the fault, such as ü. in the
  // SOA record.
  EXPECT_EQ(stopped.output, "a CNAME xn--tda\n");
  // Kept going, the faulty entry is written as it was, and what follows is converted.
  const ConvertedChunk kept = convert(fault.zone, Direction::Encode, OnError::KeepGoing);
  EXPECT_EQ(errorsOf(kept).size(), 1u);
  EXPECT_EQ(kept.output, "a CNAME xn--tda\n" + fault.keptGoing);
}
INSTANTIATE_TEST_SUITE_P(Faults, ZoneFaults, testing::ValuesIn(FAULTS),
                         testing::PrintToStringParamName());

// The conversion runs with OnError::Stop, yet gets to the last line: an entry left as it is counts
// as a warning, which does not stop the chunk.
TEST(ZoneConversion, EntriesItCannotReadStayWithAWarning) {
  const std::string zone =
      "a RT 10 ü.\n$GENERATE 1-2 h$ CNAME ü\nb 300 IN\nc MX 10\n\"q\" CNAME ü\nd MX 1 \"ü\"\n"
      "e CNAME ü\n";
  const ConvertedChunk chunk = convert(zone, Direction::Encode);
  std::vector<std::string> messages;
  for (const ChunkEvent& event : chunk.events) {
    // std::get throws if the event holds something else, so an error among the events fails the
    // test.
    const LineWarning& warning = std::get<LineWarning>(event.what);
    messages.push_back(std::to_string(warning.number) + ": " + warning.message);
  }
  EXPECT_THAT(messages, testing::ElementsAre(
                            "1: left as it is: idnlist does not read records of type RT",
                            "2: left as it is: idnlist does not read the directive $GENERATE",
                            "3: left as it is: the record has no type",
                            "4: left as it is: the MX record ends before its name fields",
                            "5: left as it is: its owner name is a quoted string",
                            "6: left as it is: a name field of the MX record is a quoted string"));
  // The last three bytes are the two of ü and the line break; the rest of the zone must come out
  // byte for byte.
  EXPECT_EQ(chunk.output, zone.substr(0, zone.size() - 3) + "xn--tda\n");
  EXPECT_FALSE(chunk.stopped);
}

// The bad byte is on the second line of the SOA entry. Its offset is reported exactly, but output
// and line count end before the entry, so neither holds half of it.
TEST(ZoneConversion, BytesThatAreNotUtf8EndTheChunkBeforeTheirEntry) {
  const std::string zone = "a CNAME ü\nb SOA ü. ü. (\n 1 \xFF 3 4 5 )\nc CNAME ü\n";
  const ConvertedChunk chunk = convert(zone, Direction::Encode);
  ASSERT_TRUE(chunk.badBytes.has_value());
  EXPECT_EQ(chunk.badBytes->at, zone.find('\xFF'));
  EXPECT_EQ(chunk.output, "a CNAME xn--tda\n");
  EXPECT_EQ(chunk.counts.lines, 1u);
}

// The reader cuts a file where ZoneEntryEnds says an entry ends; the chunks must start where the
// scanner would have started an entry reading the file whole, however the text arrives.
TEST(ZoneEntryEnds, AgreesWithTheScannerWhateverPiecesTheTextComesIn) {
  // Holds what could mislead a reader of boundaries: parentheses and quotes in comments, in
  // strings and after a backslash, a string left open, a stray ")", and line breaks as \r\n, \r
  // and \n. Pieces of one byte also part \r from \n and split ü.
  const std::string zone =
      "a SOA ns ü. (\r\n 1 ; x ( \" \r\n 2 \"(\\\"\" )\rb TXT \"a;(\" \\( \\\"\nc ( NS\n\n ü )\r\n"
      "d TXT \"open\ne CNAME ü\\\n f ) NS ü";
  std::vector<std::size_t> whole;
  ZoneScanner scanner(zone);
  ZoneEntry entry;
  while (scanner.next(entry)) whole.push_back(entry.end);
  whole.pop_back();  // the last entry ends with the text, not with a line break
  // Sizes run from single bytes to the whole zone at once, so a cut falls at every place in the
  // text for some size.
  for (std::size_t piece = 1; piece <= zone.size(); ++piece) {
    ZoneEntryEnds ends;
    std::vector<std::size_t> found;
    std::string text;
    std::size_t dropped = 0;
    for (std::size_t at = 0; at < zone.size(); at += piece) {
      text += zone.substr(at, piece);
      // Gets all the text since the last cut, with the new piece at its end; 0 means that no entry
      // has ended in it yet, and the text goes on growing.
      const std::size_t end = ends.lastEnd(text);
      if (end == 0) continue;
      // Every entry end between the last cut and this one is one the scanner finds too.
      ZoneScanner part(std::string_view(text).substr(0, end));
      while (part.next(entry)) found.push_back(dropped + entry.end);
      text.erase(0, end);
      // The text has lost its first bytes, so ends must shift its own positions by as many before
      // the next call.
      ends.drop(end);
      // Turns positions in the remaining text into positions in the zone: after a cut at 40, an
      // entry end at 10 is the zone's 50.
      dropped += end;
    }
    // Equal lists mean that no boundary was missed and none was made up, whatever the size of the
    // pieces.
    EXPECT_EQ(found, whole) << "in pieces of " << piece;
  }
}

}  // namespace
}  // namespace idn
