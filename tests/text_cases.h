#pragma once
// Lines of text and what text mode makes of them, for the list core and for the real idnlist.
#include <string>

namespace idn::test {

struct TextCase {
  const char* name;
  std::string input, output;
};

inline const TextCase ENCODE_TEXT[] = {
    {"HostsLine", "0.0.0.0 пример.рф # ok", "0.0.0.0 xn--e1afmkfd.xn--p1ai # ok"},
    {"AdblockRule", "||bücher.example^$third-party", "||xn--bcher-kva.example^$third-party"},
    {"UrlPathLeftAlone", "https://пример.рф/путь.html", "https://xn--e1afmkfd.xn--p1ai/путь.html"},
    {"AddressLocalPartLeftAlone", "почта@пример.рф", "почта@xn--e1afmkfd.xn--p1ai"},
    {"CsvField", "\"café.fr\",42", "\"xn--caf-dma.fr\",42"},
    {"DnsmasqAddress", "address=/пример.рф/0.0.0.0", "address=/xn--e1afmkfd.xn--p1ai/0.0.0.0"},
    {"UnboundZone", "local-zone: \"пример.рф\" always_nxdomain",
     "local-zone: \"xn--e1afmkfd.xn--p1ai\" always_nxdomain"},
    {"SingleWordLeftAlone", "# комментарий: bücher", "# комментарий: bücher"},
    {"AsciiNamesLeftAlone", "127.0.0.1 localhost example.com", "127.0.0.1 localhost example.com"},
    {"SentenceFullStopStays", "See пример.рф.", "See xn--e1afmkfd.xn--p1ai."},
    {"ZoneRootDotsStay", "..пример.рф. IN A", "..xn--e1afmkfd.xn--p1ai. IN A"},
    {"OnlyFullStops", "... 。。", "... 。。"},
    {"InnerEmptyLabelKept", "пример..рф", "xn--e1afmkfd..xn--p1ai"},
    {"IdeographicFullStops", "例子。测试", "xn--fsqu00a.xn--0zwm56d"},
    {"WideFullStopsAtEndsStay", "．例子｡测试。", "．xn--fsqu00a.xn--0zwm56d。"},
    // Only a label outside ASCII makes a name worth converting; its full stops alone do not.
    {"AsciiLabelsWithIdeographicStop", "a。b", "a。b"},
    {"Underscores", "_dmarc._tcp.пример.рф", "_dmarc._tcp.xn--e1afmkfd.xn--p1ai"},
    {"Emoji", "😀.example", "xn--e28h.example"},
    {"NonAsciiDigitsAndMarks", "١٢٣.cafe\u0301.fr", "xn--9hbcd.xn--cafe-yvc.fr"},
    {"UrlWithUserInfoAndPort", "ftp://иван:пароль@пример.рф:8080/путь?q=bücher.de#bücher.de",
     "ftp://иван:пароль@xn--e1afmkfd.xn--p1ai:8080/путь?q=bücher.de#bücher.de"},
    {"UrlUserInfoWithDots", "https://иван.петров@пример.рф",
     "https://иван.петров@xn--e1afmkfd.xn--p1ai"},
    {"UrlEndsAtSpaceOrQuote", "<a href=\"http://bücher.de/x\">bücher.de</a>",
     "<a href=\"http://xn--bcher-kva.de/x\">xn--bcher-kva.de</a>"},
    {"UrlIpv6HostLeftAlone", "http://[::1]:80/bücher.de", "http://[::1]:80/bücher.de"},
    {"UrlPathAfterAsciiHost", "see https://example.com/путь.рф and пример.рф",
     "see https://example.com/путь.рф and xn--e1afmkfd.xn--p1ai"},
    {"AddressSignsBeforeTheLocalPart", "a+иван.петров@пример.рф",
     "a+иван.петров@xn--e1afmkfd.xn--p1ai"},
    {"NotASchemeBeforeSlashes", "bücher.de://x", "xn--bcher-kva.de://x"},
    {"DottedLocalPart", "mailto:иван.петров+новости@пример.рф",
     "mailto:иван.петров+новости@xn--e1afmkfd.xn--p1ai"},
    {"SlashEndsLocalPart", "пример.рф/иван@bücher.de",
     "xn--e1afmkfd.xn--p1ai/иван@xn--bcher-kva.de"},
    {"PunctuationAroundName", "«пример.рф», (bücher.de)",
     "«xn--e1afmkfd.xn--p1ai», (xn--bcher-kva.de)"},
    {"UnicodeSpacesSeparate", "пример.рф\u00A0bücher.de\u3000café.fr",
     "xn--e1afmkfd.xn--p1ai\u00A0xn--bcher-kva.de\u3000xn--caf-dma.fr"},
    // A URL ends only at white space, a control or an ASCII sign no URL may hold: punctuation
    // outside ASCII once ended it, and the rest of the path was taken for a name.
    {"UrlPathAfterKatakanaMiddleDot", "https://ja.wikipedia.org/wiki/ファイル:東京・大阪.jpg",
     "https://ja.wikipedia.org/wiki/ファイル:東京・大阪.jpg"},
    {"UrlPathAfterEnDash", "https://de.wikipedia.org/wiki/Rhein–Main/Köln.html",
     "https://de.wikipedia.org/wiki/Rhein–Main/Köln.html"},
    {"UrlQueryAfterGuillemet", "https://x.de/?q=«bücher.de»", "https://x.de/?q=«bücher.de»"},
    {"UrlEndsAtUnicodeSpace", "https://bücher.de/«x»\u3000пример.рф\u00A0café.fr",
     "https://xn--bcher-kva.de/«x»\u3000xn--e1afmkfd.xn--p1ai\u00A0xn--caf-dma.fr"},
    {"UrlEndsAtControl", "https://x.de/a\u0085bücher.de", "https://x.de/a\u0085xn--bcher-kva.de"},
    // A comma may stand in a path, so the URL goes on past it.
    {"CommaDoesNotEndUrl", "https://пример.рф/,bücher.de,42",
     "https://xn--e1afmkfd.xn--p1ai/,bücher.de,42"},
    {"NoSchemeNoUrl", "пример.рф/путь.рф", "xn--e1afmkfd.xn--p1ai/xn--o1agc1b.xn--p1ai"},
    // The joiners and dots that a label may hold in context join name characters; they once
    // split a name and left half of it converted.
    {"ZeroWidthNonJoinerInAName", "نقشه\u200Cنما.ir", "xn--mgbz4bnccg0983c.ir"},
    {"EmojiZwjSequence", "👨\u200D👩\u200D👧.com", "xn--1uga80807abag.com"},
    {"MiddleDot", "l·lídic.cat", "xn--lldic-qja39a.cat"},
    {"KatakanaMiddleDot", "ジョン・レノン.jp", "xn--yck1b0dua8ac7c.jp"},
    {"HebrewGereshAndGershayim", "צ׳ק.צה״ל.il", "xn--rebc9a.xn--8dbq2a9c.il"},
    {"TibetanTsheg", "བོད་ཡིག.cn", "xn--nbd4itbt1dwfyc.cn"},
    // Not between name characters they end it, as other punctuation does.
    {"JoinersAtTheEndsOfANameStay", "\u200Dbücher.de\u200C ・пример.рф・",
     "\u200Dxn--bcher-kva.de\u200C ・xn--e1afmkfd.xn--p1ai・"},
    {"JoinerBeforeAFullStopEndsTheName", "bücher\u200D.de", "bücher\u200D.de"},
    // Arrows and mathematical symbols are no part of a name; emoji are.
    {"ArrowBeforeAName", "→bücher.de", "→xn--bcher-kva.de"},
    {"MathAroundAName", "∑пример.рф≠bücher.de", "∑xn--e1afmkfd.xn--p1ai≠xn--bcher-kva.de"},
    {"SymbolsThatAreEmoji", "☕↔.de", "xn--75g49o.de"},
    {"LineBreaksKept", "bücher.de\r\n", "xn--bcher-kva.de\r\n"},
};

inline const TextCase DECODE_TEXT[] = {
    {"HostsLine", "0.0.0.0 xn--e1afmkfd.xn--p1ai # ok", "0.0.0.0 пример.рф # ok"},
    {"SingleAceLabelAnyCase", "zone XN--P1AI.", "zone рф."},
    {"UnicodeLeftAlone", "пример.рф example.com", "пример.рф example.com"},
    {"UrlHost", "https://user:xn--pw@xn--bcher-kva.de:443/xn--p1ai",
     "https://user:xn--pw@bücher.de:443/xn--p1ai"},
    {"AddressLocalPartLeftAlone", "xn--e1afmkfd@xn--p1ai", "xn--e1afmkfd@рф"},
    {"MixedLabels", "пример.xn--p1ai", "пример.рф"},
    {"UrlPathAfterAsciiHost", "see https://example.com/xn--p1ai.xn--p1ai and xn--p1ai",
     "see https://example.com/xn--p1ai.xn--p1ai and рф"},
    {"DashesBeforeTheAceLabel", "-- a--b --xn--p1ai xn--p1ai", "-- a--b --xn--p1ai рф"},
    {"PrefixInsideALabelIsNotAce", "a-xn--p1ai.de", "a-xn--p1ai.de"},
    {"UrlPathAfterEnDash", "https://a.de/A–B/xn--tda.html", "https://a.de/A–B/xn--tda.html"},
};

}  // namespace idn::test
