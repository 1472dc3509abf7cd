#include "core/table_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/named_case.h"

namespace idn {
namespace {

using test::PrintTo;

struct TableCase {
  const char* name;
  std::string text;
  std::vector<std::size_t> rowEnds;  // just past each row, as ReadRow finds them
};

const TableCase TABLES[] = {
    {"Plain", "a,b\nc,d\n", {4, 8}},
    {"CrLf", "a,b\r\nc,d\r\n", {5, 10}},
    {"LineBreakInQuotes", "a,\"b\nc\"\nd\n", {8, 10}},
    {"DoubledQuotes", "\"a\"\"\n\"\"b\",c\nd\n", {12, 14}},
    // A quote inside a field without quotes is a character: it opens nothing.
    {"QuoteInsideField", "a\"b,c\nd\"\n", {6, 9}},
    {"QuoteAfterClosing", "\"a\"\"\"\nb\n", {6, 8}},
    {"EmptyQuoted", "\"\",\"\"\n\"\"\"\"\n", {6, 11}},
    // Rows are scanned in windows of 64 bytes: a doubled quote, and a CR LF, across two of them.
    {"DoubledQuoteAcrossWindows",
     "a,\"" + std::string(60, 'x') + "\n\"\"" + std::string(5, 'y') + "\"\nb\n",
     {73, 75}},
    {"CrLfAcrossWindows", "a," + std::string(61, 'x') + "\r\nb\n", {65, 67}},
};

class TableRows : public testing::TestWithParam<TableCase> {};

// The reader finds rows as ReadRow reads them whatever pieces the text arrives in, byte by byte
// too, where a doubled quote may be cut between two reads.
TEST_P(TableRows, RowEndsDoNotDependOnHowTheTextArrives) {
  const TableCase& table = GetParam();
  const FieldChoice csv;
  std::vector<std::size_t> read;
  for (std::size_t at = 0; at < table.text.size();) {
    FieldSpan field;
    bool found = false;
    at = ReadRow(table.text, at, csv, 1, field, found);
    read.push_back(at);
  }
  EXPECT_EQ(read, table.rowEnds);
  TableRowEnds ends(csv);
  std::vector<std::size_t> found;
  for (std::size_t size = 1; size <= table.text.size(); ++size) {
    const std::size_t end = ends.lastEnd(std::string_view(table.text).substr(0, size));
    if (end != 0 && (found.empty() || found.back() != end)) found.push_back(end);
  }
  EXPECT_EQ(found, table.rowEnds);
}

INSTANTIATE_TEST_SUITE_P(Csv, TableRows, testing::ValuesIn(TABLES),
                         testing::PrintToStringParamName());

TEST(TableRows, FieldsAndTheirNames) {
  const FieldChoice csv;
  const std::string text = "id, \"host \"\"name\"\"\" ,note\n1,\"a,b\",c\n";
  EXPECT_EQ(FieldNamed(text, csv, "host \"name\""), 2u);
  EXPECT_EQ(FieldNamed(text, csv, "note"), 3u);
  EXPECT_EQ(FieldNamed(text, csv, "nope"), 0u);
  FieldSpan field;
  bool found = false;
  const std::size_t end = ReadRow(text, 27, csv, 2, field, found);
  ASSERT_TRUE(found);
  EXPECT_EQ(text.substr(field.begin, field.end - field.begin), "\"a,b\"");
  EXPECT_EQ(end, text.size());
  ReadRow(text, 27, csv, 4, field, found);
  EXPECT_FALSE(found);
}

}  // namespace
}  // namespace idn
