// The standard mode through the real idnlist, against Unicode's own table of what each code point
// becomes in a name (the version ICU here carries): every status, from every range of the table,
// between two letters of a left-to-right and of a right-to-left label.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/scratch_folder.h"
#include "text/utf8.h"

namespace {

enum class Status { Valid, Ignored, Mapped, Disallowed };

struct Row {
  int line;  // in the table
  char32_t code;
  Status status;
  std::u32string mapping;  // for Mapped
};

// The first, the last and some between of each range: every status and block, at a size a test
// run can take.
constexpr char32_t SAMPLES_PER_RANGE = 16;

std::vector<Row> readTable(const std::string& path) {
  std::ifstream in(path);
  std::vector<Row> rows;
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    text = text.substr(0, text.find('#'));
    std::vector<std::string> fields;
    std::stringstream split(text);
    for (std::string field; std::getline(split, field, ';');) {
      field.erase(0, field.find_first_not_of(' '));
      field.erase(field.find_last_not_of(' ') + 1);
      fields.push_back(field);
    }
    if (fields.size() < 2) continue;
    const std::size_t dots = fields[0].find("..");
    const auto first = static_cast<char32_t>(std::stoul(fields[0].substr(0, dots), nullptr, 16));
    const auto last =
        dots == std::string::npos
            ? first
            : static_cast<char32_t>(std::stoul(fields[0].substr(dots + 2), nullptr, 16));
    Row row{line, 0, Status::Disallowed, {}};
    const std::string& status = fields[1];
    // Not transitional: a deviation stays as it is. The STD3 rules are on.
    if (status == "valid" || status == "deviation") {
      row.status = Status::Valid;
    } else if (status == "ignored") {
      row.status = Status::Ignored;
    } else if (status == "mapped") {
      row.status = Status::Mapped;
      std::stringstream codes(fields.at(2));
      for (std::string code; codes >> code;) {
        row.mapping.push_back(static_cast<char32_t>(std::stoul(code, nullptr, 16)));
      }
    }
    const char32_t step = std::max<char32_t>(1, (last - first) / SAMPLES_PER_RANGE);
    for (char32_t code = first; code <= last;
         code = code == last ? last + 1 : std::min<char32_t>(last, code + step)) {
      // A list has no room for a line break inside a name, nor UTF-8 for a surrogate.
      if (code == '\n' || code == '\r' || (code >= 0xD800 && code <= 0xDFFF)) continue;
      row.code = code;
      rows.push_back(row);
    }
  }
  return rows;
}

std::string utf8(const std::u32string& text) {
  std::u16string wide;
  for (const char32_t c : text) {
    if (c > 0xFFFF) {
      wide.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      wide.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      wide.push_back(static_cast<char16_t>(c));
    }
  }
  std::string bytes;
  idn::AppendUtf8FromUtf16(wide, bytes);
  return bytes;
}

// What idnlist made of one line: its output, or empty with the reason it gave.
struct Outcome {
  bool converted = false;
  std::string text;  // the name, or the message
  bool operator==(const Outcome&) const = default;
};

class Uts46Conformance : public idn::test::ScratchFolderTest {
 protected:
  // Runs `idnlist COMMAND --uts46 -k` on the names, one to a line, and returns what became of
  // each, read off the failing lines' numbers and the output of the others in order.
  std::vector<Outcome> run(const std::string& command, const std::vector<std::string>& names) {
    std::string input;
    for (const std::string& name : names) input += name + "\n";
    const std::string in = file(command + ".txt", input);
    const std::string out = (dir / "out").string(), err = (dir / "err").string();
    const std::string line = std::string("'") + IDNLIST_PATH + "' " + command + " --uts46 -k '" +
                             in + "' > '" + out + "' 2> '" + err + "'";
    const int raw = std::system(line.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) <= 1) << line;

    std::map<std::size_t, std::string> failed;
    std::stringstream messages(slurp(err));
    const std::string where = in + ":";
    for (std::string message; std::getline(messages, message);) {
      const std::size_t at = message.find(where);
      EXPECT_NE(at, std::string::npos) << message;
      if (at == std::string::npos) continue;
      failed[std::stoul(message.substr(at + where.size()))] = message;
    }
    std::vector<Outcome> outcomes(names.size());
    std::stringstream converted(slurp(out));
    for (std::size_t j = 0; j < names.size(); ++j) {
      if (const auto f = failed.find(j + 1); f != failed.end()) {
        outcomes[j] = Outcome{false, f->second};
      } else {
        outcomes[j].converted = static_cast<bool>(std::getline(converted, outcomes[j].text));
      }
    }
    return outcomes;
  }
};

TEST_F(Uts46Conformance, EveryStatusOfTheMappingTable) {
  const std::vector<Row> rows = readTable(IDN_TEST_DATA "/IdnaMappingTable.txt");
  ASSERT_GT(rows.size(), 20000u);

  // Each row: the code point in a left-to-right and in a right-to-left label, and what it maps
  // to in the left-to-right one.
  std::vector<std::string> names;
  const auto between = [](std::string_view before, const std::u32string& middle) {
    std::string name(before);
    name.append(utf8(middle));
    name.append(before == "a" ? "b" : before);
    return name;
  };
  for (const Row& row : rows) {
    const std::u32string code(1, row.code);
    names.push_back(between("a", code));
    names.push_back(between("\u05D0", code));
    names.push_back(between("a", row.mapping));
  }
  const std::vector<Outcome> encoded = run("encode", names);
  const std::vector<Outcome> decoded = run("decode", names);
  std::vector<std::string> aces;
  for (const Outcome& outcome : encoded) aces.push_back(outcome.converted ? outcome.text : "a");
  const std::vector<Outcome> decodedAces = run("decode", aces);

  std::map<Status, int> tried;
  std::vector<std::string> wrong;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const Row& row = rows[r];
    const std::size_t ltr = 3 * r, rtl = ltr + 1, mapped = ltr + 2;
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(row.code));
    const auto fail = [&](const std::string& what) {
      wrong.push_back("table line " + std::to_string(row.line) + ", " + code + ": " + what);
    };
    ++tried[row.status];
    switch (row.status) {
      case Status::Valid:
        // Valid in one of the two directions at least, unless the joiner rules want more
        // around it; and a name's ACE form decodes to what the name itself decodes to.
        if (row.code == 0x200C || row.code == 0x200D) {
          if (encoded[ltr].converted) fail("a joiner between two letters was let through");
          break;
        }
        if (!encoded[ltr].converted && !encoded[rtl].converted) {
          fail("refused on both sides: " + encoded[ltr].text);
        }
        for (const std::size_t j : {ltr, rtl}) {
          if (encoded[j].converted && decodedAces[j] != decoded[j]) {
            fail("the ACE form decodes to '" + decodedAces[j].text + "', the name to '" +
                 decoded[j].text + "'");
          }
        }
        break;
      case Status::Ignored:
        if (encoded[ltr] != Outcome{true, "ab"}) fail("not dropped: " + encoded[ltr].text);
        if (decoded[ltr] != Outcome{true, "ab"}) fail("not dropped: " + decoded[ltr].text);
        break;
      case Status::Mapped:
        if (encoded[ltr].converted != encoded[mapped].converted ||
            (encoded[ltr].converted && encoded[ltr] != encoded[mapped])) {
          fail("encodes to '" + encoded[ltr].text + "', its mapping to '" + encoded[mapped].text +
               "'");
        }
        if (decoded[ltr].converted != decoded[mapped].converted ||
            (decoded[ltr].converted && decoded[ltr] != decoded[mapped])) {
          fail("decodes to '" + decoded[ltr].text + "', its mapping to '" + decoded[mapped].text +
               "'");
        }
        break;
      case Status::Disallowed:
        for (const std::size_t j : {ltr, rtl}) {
          if (encoded[j].converted) fail("encoded to '" + encoded[j].text + "'");
          if (decoded[j].converted) fail("decoded to '" + decoded[j].text + "'");
        }
        break;
    }
  }
  int converted = 0;
  for (const Outcome& outcome : encoded) converted += outcome.converted;
  // Every status is tried, and most of the names the table makes are refused (unassigned code
  // points, symbols in the right-to-left labels) but by no means all.
  for (const Status status : {Status::Valid, Status::Ignored, Status::Mapped, Status::Disallowed}) {
    EXPECT_GT(tried[status], 10) << static_cast<int>(status);
  }
  EXPECT_GT(converted, static_cast<int>(names.size() / 4));
  EXPECT_LT(converted, static_cast<int>(names.size() * 3 / 4));
  std::printf("%zu rows of the table, %zu names, %d of them encoded\n", rows.size(), names.size(),
              converted);
  EXPECT_THAT(wrong, testing::IsEmpty());
}

}  // namespace
