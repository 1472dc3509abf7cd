/*
 * Checks the conversion of Punycode labels and whole domain names in both directions, against
 * tables of known strings, computed labels and random text. Most tables are written in UTF-16 and
 * run a second time through utf8(), so one row covers both overloads. Inputs that must fail go
 * through expectFailure, which hands the conversion a filled buffer and then checks both the start
 * of the message and the buffer. firstNumber and randomString supply inputs that are awkward to
 * write by hand. The tests share nothing but constant tables, so they can run in any order.
 */
#include "codec/punycode.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/named_case.h"
#include "tests/test_strings.h"
#include "text/utf8.h"

namespace idn {
namespace {

using idn::test::PrintTo;
using idn::test::utf8;
using testing::StartsWith;

// The UTF-8 forms must give what the UTF-16 forms give, so most cases check both. Text with a
// lone surrogate has no UTF-8 form; those cases check UTF-16 alone.
bool hasUtf8Form(std::u16string_view text) { return FindLoneSurrogate(text) == text.npos; }

// A row is read in both directions, so `ace` must be exactly what Encode writes: lower-case
// digits, and the closing delimiter even when every character is basic. A form that only decodes
// belongs in DECODE_ONLY.
struct LabelCase {
  const char* name;
  std::u16string unicode, ace;
};

// The sample strings of RFC 3492 section 7.1.
const LabelCase RFC_SAMPLES[] = {
    {"ArabicEgyptian",
     u"\u0644\u064A\u0647\u0645\u0627\u0628\u062A\u0643\u0644\u0645\u0648\u0634\u0639\u0631\u0628"
     u"\u064A\u061F",
     u"egbpdaj6bu4bxfgehfvwxn"},
    {"ChineseSimplified", u"\u4ED6\u4EEC\u4E3A\u4EC0\u4E48\u4E0D\u8BF4\u4E2D\u6587",
     u"ihqwcrb4cv8a8dqg056pqjye"},
    {"ChineseTraditional", u"\u4ED6\u5011\u7232\u4EC0\u9EBD\u4E0D\u8AAA\u4E2D\u6587",
     u"ihqwctvzc91f659drss3x8bo0yb"},
    {"Czech", u"Pro\u010Dprost\u011Bnemluv\u00ED\u010Desky", u"Proprostnemluvesky-uyb24dma41a"},
    {"Hebrew",
     u"\u05DC\u05DE\u05D4\u05D4\u05DD\u05E4\u05E9\u05D5\u05D8\u05DC\u05D0\u05DE\u05D3\u05D1\u05E8"
     u"\u05D9\u05DD\u05E2\u05D1\u05E8\u05D9\u05EA",
     u"4dbcagdahymbxekheh6e0a7fei0b"},
    {"Hindi",
     u"\u092F\u0939\u0932\u094B\u0917\u0939\u093F\u0928\u094D\u0926\u0940\u0915\u094D\u092F\u094B"
     u"\u0902\u0928\u0939\u0940\u0902\u092C\u094B\u0932\u0938\u0915\u0924\u0947\u0939\u0948\u0902",
     u"i1baa7eci9glrd9b2ae1bj0hfcgg6iyaf8o0a1dig0cd"},
    {"Japanese",
     u"\u306A\u305C\u307F\u3093\u306A\u65E5\u672C\u8A9E\u3092\u8A71\u3057\u3066\u304F\u308C\u306A"
     u"\u3044\u306E\u304B",
     u"n8jok5ay5dzabd5bym9f0cm5685rrjetr6pdxa"},
    {"Korean",
     u"\uC138\uACC4\uC758\uBAA8\uB4E0\uC0AC\uB78C\uB4E4\uC774\uD55C\uAD6D\uC5B4\uB97C\uC774\uD574"
     u"\uD55C\uB2E4\uBA74\uC5BC\uB9C8\uB098\uC88B\uC744\uAE4C",
     u"989aomsvi5e83db1d2a355cv1e0vak1dwrv93d5xbh15a0dt30a5jpsd879ccm6fea98c"},
    {"Russian",
     u"\u043F\u043E\u0447\u0435\u043C\u0443\u0436\u0435\u043E\u043D\u0438\u043D\u0435\u0433\u043E"
     u"\u0432\u043E\u0440\u044F\u0442\u043F\u043E\u0440\u0443\u0441\u0441\u043A\u0438",
     u"b1abfaaepdrnnbgefbadotcwatmq2g4l"},
    {"Spanish", u"Porqu\u00E9nopuedensimplementehablarenEspa\u00F1ol",
     u"PorqunopuedensimplementehablarenEspaol-fmd56a"},
    {"Vietnamese", u"T\u1EA1isaoh\u1ECDkh\u00F4ngth\u1EC3ch\u1EC9n\u00F3iti\u1EBFngVi\u1EC7t",
     u"TisaohkhngthchnitingVit-kjcr8268qyxafd2f1b9g"},
    {"Japanese3NenBGumi", u"3\u5E74B\u7D44\u91D1\u516B\u5148\u751F", u"3B-ww4c5e180e575a65lsy2b"},
    {"AmuroNamie", u"\u5B89\u5BA4\u5948\u7F8E\u6075-with-SUPER-MONKEYS",
     u"-with-SUPER-MONKEYS-pc58ag80a8qai00g7n9n"},
    {"HelloAnotherWay", u"Hello-Another-Way-\u305D\u308C\u305E\u308C\u306E\u5834\u6240",
     u"Hello-Another-Way--fc4qua05auwb3674vfr0b"},
    {"HitotsuYane", u"\u3072\u3068\u3064\u5C4B\u6839\u306E\u4E0B2", u"2-u9tlzr9756bt3uc0v"},
    {"MajiDeKoi", u"Maji\u3067Koi\u3059\u308B5\u79D2\u524D", u"MajiKoi5-783gue6qz075azm5e"},
    {"PafiiDeRunba", u"\u30D1\u30D5\u30A3\u30FCde\u30EB\u30F3\u30D0", u"de-jg4avhby1noc0d"},
    {"SonoSupiido", u"\u305D\u306E\u30B9\u30D4\u30FC\u30C9\u3067", u"d9juau41awczczp"},
    {"DollarArrows", u"-> $1.00 <-", u"-> $1.00 <--"},
    // Code points, not 16-bit units: emoji and CJK Extension B get their RFC forms.
    {"Emoji", u"\U0001F600", u"e28h"},
    {"Umlaut", u"m\u00FCnchen", u"mnchen-3ya"},
    {"Empty", u"", u""},
    {"AllBasicGetsDelimiter", u"Example", u"Example-"},
};

class PunycodeLabel : public testing::TestWithParam<LabelCase> {};

// The expected UTF-8 values are derived from the UTF-16 row, so a row here must have a UTF-8 form:
// no lone surrogates.
TEST_P(PunycodeLabel, EncodesAndDecodesBack) {
  EXPECT_EQ(Punycode::Encode(GetParam().unicode), GetParam().ace);
  EXPECT_EQ(Punycode::Decode(GetParam().ace), GetParam().unicode);
  EXPECT_EQ(Punycode::Encode(utf8(GetParam().unicode)), utf8(GetParam().ace));
  EXPECT_EQ(Punycode::Decode(utf8(GetParam().ace)), utf8(GetParam().unicode));
}

// gtest builds each test's name from the printed parameter, so the printed forms within a table
// must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Known, PunycodeLabel, testing::ValuesIn(RFC_SAMPLES),
                         testing::PrintToStringParamName());

struct DecodeCase {
  const char* name;
  std::u16string ace, unicode;
};

// Rows checked in the decoding direction alone. Encoding the result need not give the input back:
// MNCHEN-3YA decodes to a string whose encoded form ends in lower-case 3ya.
const DecodeCase DECODE_ONLY[] = {
    // The RFC's mixed-case annotation: upper-case digits mean the same digit values.
    {"RussianMixedCase", u"b1abfaaepdrnnbgefbaDotcwatmq2g4l",
     u"\u043F\u043E\u0447\u0435\u043C\u0443\u0436\u0435\u043E\u043D\u0438\u043D\u0435\u0433\u043E"
     u"\u0432\u043E\u0440\u044F\u0442\u043F\u043E\u0440\u0443\u0441\u0441\u043A\u0438"},
    {"UpperCaseDigits", u"IHQWCRB4CV8A8DQG056PQJYE",
     u"\u4ED6\u4EEC\u4E3A\u4EC0\u4E48\u4E0D\u8BF4\u4E2D\u6587"},
    // Basic characters keep their case; only the digits are case-blind.
    {"UpperCaseUmlaut", u"MNCHEN-3YA", u"M\u00FCNCHEN"},
    // What a 16-bit encoder made of U+1F600: each surrogate decodes as its own code point.
    {"SixteenBitEmoji", u"8c9bk9h", u"\U0001F600"},
    {"BasicOnly", u"abc-", u"abc"},
};

class PunycodeDecodeOnly : public testing::TestWithParam<DecodeCase> {};

TEST_P(PunycodeDecodeOnly, Decodes) {
  EXPECT_EQ(Punycode::Decode(GetParam().ace), GetParam().unicode);
  EXPECT_EQ(Punycode::Decode(utf8(GetParam().ace)), utf8(GetParam().unicode));
}

INSTANTIATE_TEST_SUITE_P(Known, PunycodeDecodeOnly, testing::ValuesIn(DECODE_ONLY),
                         testing::PrintToStringParamName());

// Writes `value` as the first variable-length integer of a label (bias 72), to build inputs
// that no encoder would produce.
std::u16string firstNumber(int64_t value) {
  // The least significant digit comes first. For U+1F600 the value is 0x1F600 - 128 = 128384: the
  // first digit is 1 + 128383 % 35 = 4, 'e', leaving 3668; then 1 + 3667 % 35 = 28, '2', leaving
  // 104; then 26 + 78 % 10 = 34, '8', leaving 7; and 7 is below 26, so 'h' ends it. That is e28h,
  // the Emoji row above.
  std::u16string digits;
  const auto digit = [](int64_t d) {
    // Digit values 0 to 25 are the letters a to z, and 26 to 35 are the characters 0 to 9.
    return static_cast<char16_t>(d < 26 ? u'a' + d : u'0' + d - 26);
  };
  for (int64_t k = 36;; k += 36) {
    // k grows by 36 a digit, so the thresholds met here are 1, 1 and then 26 for every later
    // digit.
    const int64_t t = k <= 72 ? 1 : k >= 72 + 26 ? 26 : k - 72;
    // A digit below its threshold is what tells a decoder that the number is over, so the loop may
    // stop only here. Every digit written inside the loop is at least t, because t is added to a
    // remainder that is not negative.
    if (value < t) break;
    digits += digit(t + (value - t) % (36 - t));
    value = (value - t) / (36 - t);
  }
  digits += digit(value);
  return digits;
}

std::u16string repeated(char16_t c, std::size_t count) { return std::u16string(count, c); }

// One row shape for both text types. `encode` picks the direction, and `messageStart` is only a
// prefix, so a row can pin down as much or as little of the message as matters to it.
template <typename Text>
struct FailureCaseOf {
  const char* name;
  Text input;
  bool encode;
  const char* messageStart;
};
using FailureCase = FailureCaseOf<std::u16string>;
using Utf8FailureCase = FailureCaseOf<std::string>;

// A lone first number decodes to 128 plus its value, so 2147483647 - 100 fits by itself and passes
// 2^31 - 1 only when 128 is added. In a9 the 'a' is a complete number 0, and the '9' opens a
// second that never ends. Seven nines add up to 476385385 with the number still open; the eighth
// would add 35 * 122500000 = 4287500000, which is the overflow. Every row also runs as UTF-8, so
// none may hold a lone surrogate.
const FailureCase FAILURES[] = {
    // 2000 basics multiply the gap up to U+10FFFF past 2^31.
    {"EncodeGapOverflow", repeated(u'a', 2000) + u"\U0010FFFD", true, "overflow"},
    // The gap fits exactly; counting the 2000 smaller basics then carries delta past 2^31 - 1.
    {"EncodeCountOverflow", repeated(u'a', 2000) + u"\U001060B5", true, "overflow"},
    {"NonBasicBeforeDelimiter", u"\u00FC-abc", false, "invalid input"},
    {"EndsInsideNumber", u"a9", false, "invalid input: the label ends inside a number"},
    {"SevenNines", u"9999999", false, "invalid input"},
    {"EightNines", u"99999999", false, "overflow"},
    {"CodePointOverflow", firstNumber(2147483647 - 100), false, "overflow"},
    {"AboveUnicode", firstNumber(0x110000 - 128), false, "invalid input: decodes to a value above"},
    {"InvalidDigit", u"ab!c", false, "invalid digit character '!'"},
    {"LoneDelimiter", u"-", false, "invalid digit character '-'"},
    {"NonAsciiDigit", u"ab\u00E9", false, "invalid digit character U+00E9"},
    // Messages once named the first half of a surrogate pair (U+D83D) instead of the character.
    {"EmojiDigit", u"ab\U0001F600", false, "invalid digit character U+1F600"},
    {"EmojiBeforeDelimiter", u"\U0001F600-abc", false, "invalid input: U+1F600 before the last"},
};

class PunycodeFailure : public testing::TestWithParam<FailureCase> {};

// Expects `convert(input, out)` to throw a message starting with `messageStart` and to leave
// `out` as it was.
template <typename Text, typename Convert>
void expectFailure(const Text& input, Convert convert, const char* messageStart) {
  // The parentheses matter: braces would make a string of two characters, 4 and 'k', instead of
  // four k's. The filler is plain ASCII, so the same line serves both text types.
  Text out(4, 'k');
  try {
    convert(input, out);
    // ADD_FAILURE records the failure and goes on, so the buffer is still compared below. Only
    // PunycodeError is caught: an exception of another type leaves this function and fails the
    // test.
    ADD_FAILURE() << "no error";
  } catch (const PunycodeError& error) {
    EXPECT_THAT(error.what(), StartsWith(messageStart));
  }
  EXPECT_EQ(out, Text(4, 'k'));
}

// Encode or Decode, on UTF-16 or UTF-8.
auto labelForm(bool encode) {
  // `encode` is captured by value because the lambda outlives this call. Its generic parameters
  // leave the choice between the UTF-16 and UTF-8 overloads to each call.
  return [encode](const auto& input, auto& out) {
    if (encode) {
      Punycode::Encode(input, out);
    } else {
      Punycode::Decode(input, out);
    }
  };
}

TEST_P(PunycodeFailure, RaisesTheCodecErrorAndLeavesTheBufferAlone) {
  const FailureCase& c = GetParam();
  expectFailure(c.input, labelForm(c.encode), c.messageStart);
  // The same message is expected from both forms, so characters are named by code point and not by
  // their units or bytes.
  expectFailure(utf8(c.input), labelForm(c.encode), c.messageStart);
}

INSTANTIATE_TEST_SUITE_P(Sites, PunycodeFailure, testing::ValuesIn(FAILURES),
                         testing::PrintToStringParamName());

// The byte in the message is where the bad sequence starts, not where reading it breaks off: the
// cut-off C3 in "ab\xC3" is reported at 2. C1 BF would spell U+007F in two bytes, and F4 90 80 80
// would be 0x110000, one past the last code point. The label ib9b holds the digits 8, 1, 35, 1
// with weights 1, 35, 1225, 12250, which sum to 55168; adding 128 gives 0xD800.
const Utf8FailureCase UTF8_FAILURES[] = {
    {"StrayByte", "ab\xFF", true, "invalid input: not UTF-8 at byte 2"},
    {"CutOffSequence", "ab\xC3", true, "invalid input: not UTF-8 at byte 2"},
    {"OverlongForm", "\xC1\xBF", true, "invalid input: not UTF-8 at byte 0"},
    {"EncodedSurrogate", "a\xED\xA0\x80", true, "invalid input: not UTF-8 at byte 1"},
    {"AboveUnicode", "\xF4\x90\x80\x80", true, "invalid input: not UTF-8 at byte 0"},
    {"StrayByteAmongDigits", "ab\xFF", false, "invalid input: not UTF-8 at byte 2"},
    // A label from a 16-bit encoder can decode to half a pair, which UTF-8 cannot carry.
    {"DecodesToLoneSurrogate", "ib9b", false, "holds a lone surrogate U+D800, which is not text"},
};

class PunycodeUtf8Failure : public testing::TestWithParam<Utf8FailureCase> {};

TEST_P(PunycodeUtf8Failure, RaisesTheCodecErrorAndLeavesTheBufferAlone) {
  expectFailure(GetParam().input, labelForm(GetParam().encode), GetParam().messageStart);
}

INSTANTIATE_TEST_SUITE_P(Sites, PunycodeUtf8Failure, testing::ValuesIn(UTF8_FAILURES),
                         testing::PrintToStringParamName());

// The other side of the AboveUnicode row in FAILURES: a number one larger gives 0x110000 and must
// fail.
TEST(PunycodeDecode, LargestCodePointStillDecodes) {
  EXPECT_EQ(Punycode::Decode(firstNumber(0x10FFFF - 128)), u"\U0010FFFF");
}

// Draws strings from a mix that stresses the code-point reading: ASCII, BMP, pairs and lone
// surrogates, at lengths on both sides of the short-label limits.
std::u16string randomString(std::mt19937& random, std::size_t maxLength) {
  // The length counts draws, not units. A pair adds two units, so the string can reach twice
  // maxLength.
  std::uniform_int_distribution<std::size_t> length(0, maxLength);
  std::uniform_int_distribution<int> kind(0, 4);
  std::u16string s;
  for (std::size_t j = length(random); j > 0; --j) {
    switch (kind(random)) {
      case 0:
        s += static_cast<char16_t>(std::uniform_int_distribution<int>(0, 0x7F)(random));
        break;
      case 1:
        s += static_cast<char16_t>(std::uniform_int_distribution<int>(0x80, 0x7FF)(random));
        break;
      case 2:
        // This range takes in the surrogates too, so lone ones come from here as well as from the
        // last case.
        s += static_cast<char16_t>(std::uniform_int_distribution<int>(0x800, 0xFFFF)(random));
        break;
      case 3: {
        const char32_t c = std::uniform_int_distribution<char32_t>(0x10000, 0x10FFFF)(random);
        // The offset above 0x10000 has 20 bits: the upper ten go into the first unit, the lower
        // ten into the second. For U+1F600 the offset is 0xF600, giving 0xD800 + 0x3D = 0xD83D and
        // 0xDC00 + 0x200 = 0xDE00.
        s += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
        s += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        break;
      }
      default:
        // Two neighbouring draws can happen to form a valid pair, so a string built from this case
        // may still have a UTF-8 form.
        s += static_cast<char16_t>(std::uniform_int_distribution<int>(0xD800, 0xDFFF)(random));
    }
  }
  return s;
}

TEST(PunycodeRoundTrip, DecodeGivesBackWhatEncodeWasGiven) {
  // The fixed seed makes the run repeatable with the same standard library, so the case number in
  // a failure message is enough to find its string again. Any extra draw added to randomString
  // changes every string after it.
  std::mt19937 random(20261220);
  for (int j = 0; j < 20000; ++j) {
    // Every tenth string may take up to 400 draws, the others up to 24, so long labels are covered
    // without making all 20000 cases slow.
    const std::u16string s = randomString(random, j % 10 == 0 ? 400 : 24);
    const std::u16string ace = Punycode::Encode(s);
    // The output must be pure ASCII, which also means that utf8(ace) below has one byte for each
    // unit.
    for (char16_t c : ace) ASSERT_LT(c, 0x80);
    ASSERT_EQ(Punycode::Decode(ace), s) << "case " << j;
    if (hasUtf8Form(s)) {
      ASSERT_EQ(Punycode::Encode(utf8(s)), utf8(ace)) << "case " << j;
      ASSERT_EQ(Punycode::Decode(utf8(ace)), utf8(s)) << "case " << j;
    }
  }
}

TEST(PunycodeRoundTrip, LastPositionOfTheShortPathCountsNothingAfterIt) {
  // A code point at the last of 64 positions once made the count after it shift by 64, which
  // counted every smaller code point again and corrupted the next delta.
  for (std::size_t length = 62; length <= 66; ++length) {
    // The last two characters descend on purpose. U+00E9 is the smaller, so it is encoded first,
    // from the last position; the delta for U+00FC then starts from the count of smaller code
    // points after that position, which must be zero. Lengths 62 to 66 put that last position on
    // both sides of 63.
    const std::u16string s = repeated(u'a', length - 2) + u"\u00FC\u00E9";
    EXPECT_EQ(Punycode::Decode(Punycode::Encode(s)), s) << length << " code points";
  }
}

TEST(PunycodeRoundTrip, LongDescendingLabelDecodesEveryInsertionAtTheFront) {
  // Descending code points make every decoded insertion land at position 0: the quadratic case
  // for a decoder that inserts into an array.
  std::u16string s;
  // Starting at U+D7FF keeps below the surrogates, so each of the 0xB800 = 47104 units is a code
  // point of its own. Insertions go from the smallest code point up, and each larger one belongs
  // in front of all those before it.
  for (char16_t c = 0xD7FF; c >= 0x2000; --c) s += c;
  const std::u16string ace = Punycode::Encode(s);
  EXPECT_EQ(Punycode::Decode(ace), s);
}

// Both domain tables use this row, but each reads it one way: EncodingDomain takes `unicode` and
// must give `ace`, DecodingDomain the reverse.
struct DomainCase {
  const char* name;
  std::u16string unicode, ace;
};

// Only labels with a character outside ASCII get the prefix; the rest are copied with their case.
// The tables are separate because the mapping loses information: the ideographic, fullwidth and
// halfwidth stops all come out as a plain dot. U+0080 is the smallest encoded value, 128 - 128 =
// 0, written as the single digit 'a'.
const DomainCase ENCODE_DOMAINS[] = {
    {"Umlaut", u"m\u00FCnchen.de", u"xn--mnchen-3ya.de"},
    {"Latin1", u"caf\u00E9.fr", u"xn--caf-dma.fr"},
    {"Chinese", u"\u4F8B\u5B50.\u6D4B\u8BD5", u"xn--fsqu00a.xn--0zwm56d"},
    {"Emoji", u"\U0001F600.com", u"xn--e28h.com"},
    {"AllAscii", u"www.Example.com", u"www.Example.com"},
    // Only the suffix after the last label goes: a trailing dot stays a trailing dot.
    {"TrailingDotKept", u"example.com.", u"example.com."},
    {"TrailingDotsKept", u"a..", u"a.."},
    {"EmptyLabelsKept", u"a..b", u"a..b"},
    {"Empty", u"", u""},
    {"MixedLabelKeepsAsciiCase", u"ABC\u4E2D", u"xn--ABC-x68d"},
    {"U0080IsEncoded", u"\u0080", u"xn--a"},
    {"IdeographicFullStop", u"\u4F8B\u5B50\u3002\u6D4B\u8BD5", u"xn--fsqu00a.xn--0zwm56d"},
    {"FullwidthFullStop", u"\u4F8B\u5B50\uFF0E\u6D4B\u8BD5", u"xn--fsqu00a.xn--0zwm56d"},
    {"HalfwidthIdeographicFullStop", u"\u4F8B\u5B50\uFF61\u6D4B\u8BD5", u"xn--fsqu00a.xn--0zwm56d"},
    {"InnerSpaceKept", u"a b.c", u"a b.c"},
};

class EncodingDomainCase : public testing::TestWithParam<DomainCase> {};

TEST_P(EncodingDomainCase, Encodes) {
  EXPECT_EQ(Punycode::EncodingDomain(GetParam().unicode), GetParam().ace);
  EXPECT_EQ(Punycode::EncodingDomain(utf8(GetParam().unicode)), utf8(GetParam().ace));
}

INSTANTIATE_TEST_SUITE_P(Known, EncodingDomainCase, testing::ValuesIn(ENCODE_DOMAINS),
                         testing::PrintToStringParamName());

// The prefix is matched in any case, while the letters that follow keep theirs. A prefix with
// nothing after it, and a label without one, are copied, even when the label already holds
// characters outside ASCII.
const DomainCase DECODE_DOMAINS[] = {
    {"Umlaut", u"m\u00FCnchen.de", u"xn--mnchen-3ya.de"},
    {"Chinese", u"\u4F8B\u5B50.\u6D4B\u8BD5", u"xn--fsqu00a.xn--0zwm56d"},
    {"Emoji", u"\U0001F600.com", u"xn--e28h.com"},
    {"UpperCasePrefix", u"M\u00FCNCHEN.DE", u"XN--MNCHEN-3YA.DE"},
    {"MixedCasePrefix", u"m\u00FCnchen.de", u"Xn--mnchen-3ya.de"},
    {"PrefixAloneIsCopied", u"xn--.de", u"xn--.de"},
    {"NotAnAceLabel", u"xn-abc.de", u"xn-abc.de"},
    {"EmptyLabelsKept", u"a..b", u"a..b"},
    {"TrailingDotKept", u"example.com.", u"example.com."},
    {"LeadingDotKept", u".example", u".example"},
    {"Empty", u"", u""},
    {"FullwidthFullStop", u"m\u00FCnchen.de", u"xn--mnchen-3ya\uFF0Ede"},
    {"UnicodeLabelCopied", u"m\u00FCnchen.de", u"m\u00FCnchen.de"},
};

class DecodingDomainCase : public testing::TestWithParam<DomainCase> {};

TEST_P(DecodingDomainCase, Decodes) {
  EXPECT_EQ(Punycode::DecodingDomain(GetParam().ace), GetParam().unicode);
  EXPECT_EQ(Punycode::DecodingDomain(utf8(GetParam().ace)), utf8(GetParam().unicode));
}

INSTANTIATE_TEST_SUITE_P(Known, DecodingDomainCase, testing::ValuesIn(DECODE_DOMAINS),
                         testing::PrintToStringParamName());

struct NameFailureCase {
  const char* name;
  std::u16string ace;
  const char* messageStart;
};

// Each row tells which label's error wins: the leftmost failing one, even when a later label fails
// in another way. A label that is merely copied can fail too, as the one with U+DC00 shows. In
// LegacyPairIsText the first label decodes to two surrogates that form a pair, so it passes and
// the second label is the one reported.
const NameFailureCase NAME_FAILURES[] = {
    {"BadLabelGivesNoPartialName", u"xn--mnchen-3ya.xn--a!b.de", "invalid digit character '!'"},
    // The first label decodes to half a surrogate pair; the second's overflow was once reported.
    {"FirstFailingLabelIsReported", u"xn--ib9b.xn--99999999999", "holds a lone surrogate U+D800"},
    {"FirstFailingLabelOverflows", u"xn--99999999999.xn--ib9b", "overflow"},
    {"CopiedLoneSurrogate", u"\xDC00.xn--99999999999", "holds a lone surrogate U+DC00"},
    {"LegacyPairIsText", u"xn--8c9bk9h.xn--a!", "invalid digit character '!'"},
};

class DecodingDomainFailure : public testing::TestWithParam<NameFailureCase> {};

TEST_P(DecodingDomainFailure, NamesTheFirstFailingLabelAndLeavesTheBufferAlone) {
  const auto decode = [](const auto& name, auto& out) { Punycode::DecodingDomain(name, out); };
  expectFailure(GetParam().ace, decode, GetParam().messageStart);
  // The row with a raw U+DC00 cannot be written in UTF-8, so it is checked in UTF-16 alone.
  if (hasUtf8Form(GetParam().ace))
    expectFailure(utf8(GetParam().ace), decode, GetParam().messageStart);
}

INSTANTIATE_TEST_SUITE_P(Names, DecodingDomainFailure, testing::ValuesIn(NAME_FAILURES),
                         testing::PrintToStringParamName());

// The boundary lies between 0x7F and 0x80, for units and for bytes. U+0100 is there because its
// low byte is zero: a test of the low eight bits alone would take it for ASCII. A lone surrogate
// counts as outside ASCII as well.
TEST(IsIdn, AnyUnitOutsideAsciiNeedsEncoding) {
  EXPECT_FALSE(Punycode::isIDN(u""));
  EXPECT_FALSE(Punycode::isIDN(u"example\u007F"));
  EXPECT_TRUE(Punycode::isIDN(u"\u0080"));
  EXPECT_TRUE(Punycode::isIDN(u"caf\u00E9"));
  EXPECT_TRUE(Punycode::isIDN(u"\u0100"));
  EXPECT_TRUE(Punycode::isIDN(u"\xD83D"));
  EXPECT_FALSE(Punycode::isIDN("example\x7F"));
  EXPECT_TRUE(Punycode::isIDN("caf\xC3\xA9"));
}

}  // namespace
}  // namespace idn
