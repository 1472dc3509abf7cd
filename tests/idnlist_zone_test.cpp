// The real idnlist on DNS zone files, and what two DNS servers' own zone checkers load from its
// output.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/idnlist_run.h"
#include "tests/shell_command.h"

namespace {

using testing::HasSubstr;

const std::string ZONES = IDN_TEST_DATA "/zones/";
// The zone's origin: every name of both files lies under it.
constexpr const char* ORIGIN = "xn--bcher-kva.example.";

class IdnlistZone : public idn::test::IdnlistRunTest {
 protected:
  using Result = idn::test::IdnlistOutcome;

  // Runs `idnlist ARGS FILE` on a zone file holding `text`.
  Result convert(const std::string& args, const std::string& text) {
    return IdnlistRunTest::convert(args, text, "in.zone");
  }

  // What named-checkzone loads from `zone`, written out in its canonical form; its exit status
  // must be 0.
  std::string loadedByBind(const std::string& zone) {
    const std::string dump = path("dump");
    const Result r = capture("named-checkzone -D -o '" + dump + "' " + ORIGIN + " '" + zone + "'");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    return slurp(dump);
  }

  // What Knot loads from `zone`, as its signer writes the zone back out: kzonecheck only says
  // whether a zone loads. The records the signing adds (and the NSEC chain it makes anew) are
  // left out, and the rest sorted.
  std::string loadedByKnot(const std::string& zone, const std::string& name) {
    const std::filesystem::path folder = dir / name;
    std::filesystem::create_directories(folder / "out");
    std::filesystem::copy_file(zone, folder / "zone");
    file(name + "/knot.conf", "database:\n  storage: " + folder.string() +
                                  "\ntemplate:\n  - id: default\n    storage: " + folder.string() +
                                  "\n    dnssec-signing: on\nzone:\n" + "  - domain: " + ORIGIN +
                                  "\n    file: zone\n");
    const Result r = capture("kzonesign -c '" + (folder / "knot.conf").string() + "' -o '" +
                             (folder / "out").string() + "' " + ORIGIN);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    std::istringstream dump(slurp(folder / "out" / "zone"));
    std::vector<std::string> records;
    for (std::string line; std::getline(dump, line);) {
      std::istringstream fields(line);
      std::string owner, ttl, type;
      fields >> owner >> ttl >> type;
      if (line.empty() || line[0] == ';') continue;
      if (type == "DNSKEY" || type == "RRSIG" || type == "NSEC" || type == "CDS" ||
          type == "CDNSKEY") {
        continue;
      }
      records.push_back(line);
    }
    std::sort(records.begin(), records.end());
    std::string loaded;
    for (const std::string& record : records) loaded += record + "\n";
    return loaded;
  }

  static bool installed(const std::string& tool) {
    return idn::test::RunShellCommand("command -v " + tool + " > /dev/null") == 0;
  }
};

// The zone holds every record type whose names are converted, a SOA over lines, relative names
// under two $ORIGINs, wildcards, a name in \DDD escapes and TXT strings that look like names;
// ace.zone is the same zone with every name written in ACE form by hand.
TEST_F(IdnlistZone, EncodesAZoneByteForByteIntoItsAceForm) {
  const Result encoded =
      capture(idn::test::idnlistCommand() + " encode --zone '" + ZONES + "unicode.zone'");
  EXPECT_EQ(encoded.status, 0);
  EXPECT_EQ(encoded.err, "");
  EXPECT_EQ(encoded.out, slurp(ZONES + "ace.zone"));
  // Back, names come as UTF-8 characters, also the one the zone wrote in escapes.
  const Result decoded = convert("decode --zone", encoded.out);
  EXPECT_EQ(decoded.status, 0);
  EXPECT_THAT(decoded.out, HasSubstr("\ntöst\tCNAME\twww\n"));
  EXPECT_THAT(decoded.out, HasSubstr("name\tTXT\t\"b\\195\\188cher.example\" "
                                     "\"xn--bcher-kva.example\""));
}

TEST_F(IdnlistZone, BindAndKnotLoadTheEncodedZoneAsTheAceOne) {
  if (!installed("named-checkzone") || !installed("kzonecheck") || !installed("kzonesign")) {
    GTEST_SKIP() << "named-checkzone (bind9-utils) or kzonecheck and kzonesign "
                    "(knot-dnssecutils) missing; .ci/run installs them";
  }
  const Result encoded =
      capture(idn::test::idnlistCommand() + " encode --zone '" + ZONES + "unicode.zone'");
  ASSERT_EQ(encoded.status, 0);
  const std::string output = file("encoded.zone", encoded.out);
  const std::string fromAce = loadedByBind(ZONES + "ace.zone");
  EXPECT_THAT(fromAce, HasSubstr("xn--eqr.xn--fsqu00a.xn--bcher-kva.example."));
  EXPECT_EQ(loadedByBind(output), fromAce);
  const std::string fromAceByKnot = loadedByKnot(ZONES + "ace.zone", "knot-ace");
  EXPECT_THAT(fromAceByKnot, HasSubstr("xn--eqr.xn--fsqu00a.xn--bcher-kva.example."));
  EXPECT_EQ(loadedByKnot(output, "knot-encoded"), fromAceByKnot);
  // Knot's checker refuses the Unicode zone and takes the encoded one.
  const Result unicode =
      capture("kzonecheck -o " + std::string(ORIGIN) + " '" + ZONES + "unicode.zone'");
  EXPECT_NE(unicode.status, 0);
  const Result knot = capture("kzonecheck -o " + std::string(ORIGIN) + " '" + output + "'");
  EXPECT_EQ(knot.status, 0) << knot.out << knot.err;
}

TEST_F(IdnlistZone, ErrorsNameFileLineAndColumn) {
  const std::string zone = "a CNAME xn--p1ai\nb MX (\n  10 xn--9.de )\nc CNAME xn--p1ai\n";
  const Result stopped = convert("decode --zone", zone);
  EXPECT_EQ(stopped.status, 1);
  EXPECT_EQ(stopped.out, "a CNAME рф\n");
  EXPECT_EQ(stopped.err, "idnlist: " + path("in.zone") +
                             ":3:6: invalid input: the label ends inside a number in "
                             "\"xn--9.de\"\n");
  const Result kept = convert("decode --zone -k", zone);
  EXPECT_EQ(kept.status, 1);
  EXPECT_EQ(kept.out, "a CNAME рф\nb MX (\n  10 xn--9.de )\nc CNAME рф\n");

  const Result open = convert("encode --zone", "a CNAME ü\n@ SOA ns ü. (\n 1 2 3 4 5\n");
  EXPECT_EQ(open.status, 1);
  EXPECT_EQ(open.out, "a CNAME xn--tda\n");
  EXPECT_THAT(open.err, HasSubstr(":2:13: unbalanced parenthesis"));
}

// A known type under its number takes its data in text form too: "TYPE5 ü." is a CNAME to
// BIND, and was left without a word.
TEST_F(IdnlistZone, WarnsOfWhatItLeavesAndFailsNothing) {
  const Result r =
      convert("encode --zone", "a RT 10 relay.ü.\nb CNAME ü\nc TYPE5 ü.\nd TYPE5 \\# 0\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "a RT 10 relay.ü.\nb CNAME xn--tda\nc TYPE5 ü.\nd TYPE5 \\# 0\n");
  EXPECT_EQ(r.err, "idnlist: " + path("in.zone") +
                       ":1: warning: left as it is: idnlist does not read records of type RT in "
                       "\"a RT 10 relay.ü.\"\nidnlist: " +
                       path("in.zone") +
                       ":3: warning: left as it is: idnlist does not read records of type TYPE5 "
                       "in \"c TYPE5 ü.\"\n");
}

// The standards rules would refuse "_sip" and "*", and a mailbox's local part is no label at
// all: only the host part of each name goes to them. A DKIM key's "_domainkey" stands after its
// selector, and once failed the whole name.
TEST_F(IdnlistZone, StandardsModeJudgesOnlyTheHostPartOfANameField) {
  if (!idn::test::IDNLIST_HAS_ICU) GTEST_SKIP() << "idnlist built without ICU";
  const Result r = convert("encode --zone --uts46 -k",
                           "_sip._tcp.Bücher SRV 0 5 5060 sip.BÜCHER.example.\n"
                           "*.Bücher MINFO josé.Bücher. a.b.\n"
                           "Sél._domainkey.Bücher. TXT \"v=DKIM1\"\nbad CNAME a_b.ü.\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "_sip._tcp.xn--bcher-kva SRV 0 5 5060 sip.xn--bcher-kva.example.\n"
            "*.xn--bcher-kva MINFO josé.xn--bcher-kva. a.b.\n"
            "xn--sl-bja._domainkey.xn--bcher-kva. TXT \"v=DKIM1\"\nbad CNAME a_b.ü.\n");
  EXPECT_EQ(r.err, "idnlist: " + path("in.zone") +
                       ":4:11: label 1 holds the disallowed character U+005F in \"a_b.ü.\"\n");
}

// A record for each part of a name field that is converted, where that part starts; none for the
// labels that stay, nor for the rest of the zone.
TEST_F(IdnlistZone, RecordsGiveEachConvertedNameItsPlace) {
  const std::string zone =
      "$ORIGIN xn--bcher-kva.\n_sip._tcp SRV 0 5 5060 sip.xn--strae-oqa.\n"
      "host MINFO josé.xn--bcher-kva. a.b.\nbad ( CNAME\n xn--9.de )\nend TXT \"xn--p1ai\"\n";
  // The file field is left out: TSV escapes the backslashes of a Windows path.
  const auto withoutFile = [](const std::string& tsv) {
    std::string rest;
    for (std::size_t at = 0; at < tsv.size();) {
      const std::size_t tab = tsv.find('\t', at), end = tsv.find('\n', at);
      rest += tsv.substr(tab + 1, end + 1 - (tab + 1));
      at = end + 1;
    }
    return rest;
  };
  const Result kept = convert("decode --zone -k --format=tsv", zone);
  EXPECT_EQ(kept.status, 1);
  EXPECT_EQ(withoutFile(kept.out),
            "line\tcolumn\tinput\tascii\tunicode\tstatus\tmessage\n"
            "1\t9\txn--bcher-kva\txn--bcher-kva\tbücher\tok\t\n"
            "2\t24\tsip.xn--strae-oqa\tsip.xn--strae-oqa\tsip.straße\tok\t\n"
            "3\t17\txn--bcher-kva\txn--bcher-kva\tbücher\tok\t\n"
            "5\t2\txn--9.de\t\t\tfailed\tinvalid input: the label ends inside a number\n");
  EXPECT_EQ(kept.err, "idnlist: " + path("in.zone") +
                          ":5:2: invalid input: the label ends inside a number in \"xn--9.de\"\n");
  const Result stopped = convert("decode --zone --format=tsv", zone + "late CNAME xn--p1ai\n");
  EXPECT_EQ(stopped.status, 1);
  EXPECT_EQ(stopped.out, kept.out);
}

TEST_F(IdnlistZone, EscapeWritesWhatIsOutsideAsciiAsServersPrintIt) {
  const Result r = convert("decode --zone --escape", "xn--tst-sna CNAME xn--bcher-kva.\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "t\\195\\182st CNAME b\\195\\188cher.\n");
}

TEST_F(IdnlistZone, RefusesOptionsThatDoNotGoTogether) {
  for (const char* args :
       {"encode --zone --escape", "decode --escape", "encode --zone -t", "check --zone"}) {
    const Result r = convert(args, "a CNAME ü\n");
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(r.out, "") << args;
    EXPECT_THAT(r.err, HasSubstr("Usage:")) << args;
  }
}

// Big enough for many chunks on every worker: an entry cut in two would start the next chunk
// with its ")" and fail, and parentheses in strings and comments would end entries early.
TEST_F(IdnlistZone, EntriesOverLinesSurviveTheCutsBetweenChunks) {
  std::string zone, ace;
  for (int i = 0; i < 40000; ++i) {
    const std::string n = std::to_string(i);
    zone += "h" + n + " TXT \"(\" ; (\nh" + n + " ( MX\n  10\n  {}." + n + " ) ; )\n";
  }
  zone += "long ( TXT\n";
  for (int i = 0; i < 100000; ++i) zone += " \"x\"\n";
  zone += ")\nend CNAME {}\n";
  auto withName = [&zone](const std::string& name) {
    std::string text = zone;
    for (std::size_t at = text.find("{}"); at != text.npos; at = text.find("{}", at)) {
      text.replace(at, 2, name);
    }
    return text;
  };
  const Result encoded = convert("encode --zone", withName("bücher"));
  EXPECT_EQ(encoded.status, 0);
  EXPECT_TRUE(encoded.err.empty()) << encoded.err.substr(0, 1000);
  EXPECT_TRUE(encoded.out == withName("xn--bcher-kva"));
}

}  // namespace
