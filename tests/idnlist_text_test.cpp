// The real idnlist in text mode, on files as a blocklist maintainer has them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/idnlist_run.h"
#include "tests/named_case.h"
#include "tests/text_cases.h"

namespace {

using idn::test::DECODE_TEXT;
using idn::test::ENCODE_TEXT;
using idn::test::PrintTo;
using idn::test::TextCase;
using testing::HasSubstr;

using IdnlistText = idn::test::IdnlistRunTest;
using Result = idn::test::IdnlistOutcome;

class IdnlistTextCase : public IdnlistText, public testing::WithParamInterface<TextCase> {
 protected:
  void expectOnlyTheNamesConverted(const std::string& command) {
    const Result r = convert(command, GetParam().input);
    EXPECT_EQ(r.out, GetParam().output);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
};

class IdnlistEncodeText : public IdnlistTextCase {};
TEST_P(IdnlistEncodeText, ConvertsOnlyTheNames) { expectOnlyTheNamesConverted("encode --text"); }
INSTANTIATE_TEST_SUITE_P(Lines, IdnlistEncodeText, testing::ValuesIn(ENCODE_TEXT),
                         testing::PrintToStringParamName());

class IdnlistDecodeText : public IdnlistTextCase {};
TEST_P(IdnlistDecodeText, ConvertsOnlyTheNames) { expectOnlyTheNamesConverted("decode -t"); }
INSTANTIATE_TEST_SUITE_P(Lines, IdnlistDecodeText, testing::ValuesIn(DECODE_TEXT),
                         testing::PrintToStringParamName());

TEST_F(IdnlistText, BlocklistRoundTripsByteForByte) {
  const std::string list =
      "# blocked\r\n0.0.0.0 пример.рф # ok\r\n\r\n||bücher.example^$third-party\r\n"
      "https://пример.рф/путь.html\r\nпочта@пример.рф,\"café.fr\",42";
  const Result encoded = convert("encode -t", list);
  EXPECT_EQ(encoded.out,
            "# blocked\r\n0.0.0.0 xn--e1afmkfd.xn--p1ai # ok\r\n\r\n"
            "||xn--bcher-kva.example^$third-party\r\nhttps://xn--e1afmkfd.xn--p1ai/путь.html\r\n"
            "почта@xn--e1afmkfd.xn--p1ai,\"xn--caf-dma.fr\",42");
  EXPECT_EQ(convert("decode -t", encoded.out).out, list);
}

TEST_F(IdnlistText, FailingNameEndsTheOutputBeforeItsLine) {
  const Result r = convert("decode -t", "a xn--p1ai\n😀 xn--9.de xn--p1ai\nxn--p1ai\n");
  EXPECT_EQ(r.out, "a рф\n");
  EXPECT_EQ(r.err, "idnlist: " + (dir / "input.txt").string() +
                       ":2:3: invalid input: the label ends inside a number in \"xn--9.de\"\n");
  EXPECT_EQ(r.status, 1);
}

TEST_F(IdnlistText, KeepGoingWritesTheFailingNameUnchanged) {
  const Result r = convert("decode -t -k", "a xn--p1ai\n😀 xn--9.de xn--p1ai\nxn--p1ai\n");
  EXPECT_EQ(r.out, "a рф\n😀 xn--9.de рф\nрф\n");
  EXPECT_THAT(r.err, HasSubstr(":2:3: invalid input"));
  EXPECT_EQ(r.status, 1);
}

// Where files were joined with cat, each one's byte-order mark opens a line; line mode dropped
// it and text mode copied it into output that has none.
TEST_F(IdnlistText, ByteOrderMarkOpeningALineIsDropped) {
  const Result r = convert("encode -t", "a.de\n\xEF\xBB\xBF" "bücher.de x\r\n\xEF\xBB\xBF\n"
                                        "x \xEF\xBB\xBF" "bücher.de\n");
  // Anywhere else it is a character of the text and stays.
  EXPECT_EQ(r.out, "a.de\nxn--bcher-kva.de x\r\n\nx \xEF\xBB\xBFxn--bcher-kva.de\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

// A text filter copies what it cannot read: with -k a byte that is not UTF-8 once ended the whole
// file; it stays where it was, with a warning that says where, and the rest converts.
TEST_F(IdnlistText, KeepGoingCopiesBytesThatAreNotUtf8) {
  const Result r = convert("encode -t -k", "see a.de\nand \xFF bücher.de \xC3\nü.de x\n");
  EXPECT_EQ(r.out, "see a.de\nand \xFF xn--bcher-kva.de \xC3\nxn--tda.de x\n");
  EXPECT_EQ(r.err, "idnlist: " + (dir / "input.txt").string() +
                       ":2:5: invalid UTF-8 \\xFF, copied as it stands in \"and \uFFFD bücher.de "
                       "\uFFFD\"\n");
  EXPECT_EQ(r.status, 1);
}

// A line of text longer than a read goes out in pieces cut between names; its failing names
// keep their columns, and the lines after it their numbers.
TEST_F(IdnlistText, LongLineInPiecesKeepsColumnsAndLineNumbers) {
  const std::string spaces(300'000, ' ');
  const Result r = convert("decode -t -k", spaces + "xn--9.de xn--p1ai\nxn--9 xn--p1ai\n");
  EXPECT_TRUE(r.out == spaces + "xn--9.de рф\nxn--9 рф\n") << "the output differs";
  const std::string file = "idnlist: " + (dir / "input.txt").string();
  EXPECT_EQ(r.err, file + ":1:300001: invalid input: the label ends inside a number in "
                          "\"xn--9.de\"\n" +
                       file + ":2:1: invalid input: the label ends inside a number in \"xn--9\"\n");
  EXPECT_EQ(r.status, 1);
}

TEST_F(IdnlistText, HelpListsTheOption) {
  const Result r = convert("--help", "");
  EXPECT_THAT(r.out, HasSubstr("-t, --text"));
  EXPECT_EQ(r.status, 0);
}

}  // namespace
