// check --watch=FILE through the real idnlist: which watched name a name imitates.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/idnlist_run.h"

namespace {

using testing::HasSubstr;
using testing::Not;

class IdnlistWatch : public idn::test::IdnlistRunTest {
 protected:
  // Brands in both forms, with a blank line and white space around a name.
  std::string watchFile() {
    return file("watched.txt", "paypal.com\r\n\r\n  xn--mnchen-3ya.de \r\nexample.org\n");
  }
};

TEST_F(IdnlistWatch, FlagsEachNameThatReadsAsAWatchedOne) {
  const struct {
    const char* name;
    const char* watched;  // empty for none
  } cases[] = {
      {"раураl.com", "paypal.com"},       // Cyrillic look-alikes
      {"paypa1.com", "paypal.com"},       // 1 for l
      {"pay-pal.net", "paypal.com"},      // a hyphen, another top-level label
      {"PAYPAL.info", "paypal.com"},      // letter case
      {"paypal.evil.com", "paypal.com"},  // one label of the name
      {"examp1e.org", "example.org"},
      {"mϋnchen.de", "xn--mnchen-3ya.de"},  // a Greek upsilon with dialytika for the ü
      {"paypal.com", ""},                 // the watched name itself
      {"www.paypal.com", ""},             // a name below it
      {"xn--mnchen-3ya.de", ""},          // watched in either form
      {"clean.org", ""},
  };
  const std::string watched = watchFile();
  for (const auto& c : cases) {
    const idn::test::IdnlistOutcome r =
        run("check --watch='" + watched + "'", std::string(c.name) + "\n");
    if (*c.watched == '\0') {
      EXPECT_THAT(r.err, Not(HasSubstr("watched"))) << c.name;
    } else {
      EXPECT_EQ(r.status, 1) << c.name;
      EXPECT_EQ(r.out, "") << c.name;
      EXPECT_THAT(r.err, HasSubstr("(standard input):1: "));
      EXPECT_THAT(r.err, HasSubstr("): reads as the watched name " + std::string(c.watched)))
          << c.name;
    }
  }
}

TEST_F(IdnlistWatch, WritesTheCleanNamesAndCountsAsACheck) {
  const idn::test::IdnlistOutcome r =
      run("check --watch='" + watchFile() + "'", "clean.org\npaypa1.com\nwww.paypal.com\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "clean.org\nwww.paypal.com\n");
  EXPECT_THAT(r.err, HasSubstr(":2: paypa1.com (paypa1.com): reads as the watched name paypal.com"));
}

TEST_F(IdnlistWatch, RecordsNameTheWatchedName) {
  const idn::test::IdnlistOutcome r =
      run("check --format=tsv --watch='" + watchFile() + "'", "paypa1.com\n");
  EXPECT_THAT(r.out, HasSubstr("\tflagged\treads as the watched name paypal.com\n"));
}

TEST_F(IdnlistWatch, AWatchFileThatCannotBeReadIsAnError) {
  const std::string bad = file("bad.txt", "paypal.com\nxn--a!b.com\n");
  const idn::test::IdnlistOutcome unreadable = run("check --watch='" + bad + "'", "a.com\n");
  EXPECT_EQ(unreadable.status, 2);
  EXPECT_THAT(unreadable.err, HasSubstr("bad.txt:2: "));
  EXPECT_THAT(unreadable.err, HasSubstr("(a watched name)"));
  EXPECT_EQ(unreadable.out, "");
  const idn::test::IdnlistOutcome missing =
      run("check --watch='" + path("missing.txt") + "'", "a.com\n");
  EXPECT_EQ(missing.status, 2);
  EXPECT_THAT(missing.err, HasSubstr("missing.txt"));
  const idn::test::IdnlistOutcome notCheck = run("encode --watch='" + bad + "'", "a.com\n");
  EXPECT_EQ(notCheck.status, 2);
  EXPECT_THAT(notCheck.err, HasSubstr("--watch is for check"));
}

}  // namespace
