#include "text/byte_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace idn {
namespace {

// Every length up to three blocks and every place of the byte looked for, since the scans take
// blocks of sixteen, words of eight, an overlapping last block and a last word put together
// from smaller loads: each has its own edge.
TEST(ByteScan, FindsTheFirstMarkedByteAtEveryPlaceAndLength) {
  for (std::size_t size = 0; size <= 48; ++size) {
    for (std::size_t at = 0; at <= size; ++at) {
      std::string text(size, 'a');
      if (at < size) text[at] = '\n';
      EXPECT_EQ(FindLineBreak(text.data(), size), at) << size << " " << at;
      const auto tabsOrBreaks = [](auto bytes) { return scan::equalAny(bytes, '\t', '\n'); };
      EXPECT_EQ(scan::find(text.data(), size, tabsOrBreaks), at) << size << " " << at;
      if (at < size) text[at] = '\xC3';
      EXPECT_EQ(FindNonAscii(text.data(), size), at) << size << " " << at;
      for (const char stop : {'.', '\xE3', '\xEF'}) {
        if (at < size) text[at] = stop;
        const LabelEnd end = FindLabelEnd(text.data(), size);
        EXPECT_EQ(end.at, at) << size << " " << at;
        EXPECT_FALSE(end.nonAscii) << size << " " << at;
      }
    }
  }
}

TEST(ByteScan, LabelEndSaysWhetherAByteBeforeItIsNotAscii) {
  for (std::size_t size = 1; size <= 48; ++size) {
    for (std::size_t high = 0; high < size; ++high) {
      std::string text(size, 'a');
      text[high] = '\x80';
      text.back() = '.';
      const LabelEnd end = FindLabelEnd(text.data(), size);
      EXPECT_EQ(end.at, size - 1);
      EXPECT_EQ(end.nonAscii, high < size - 1) << size << " " << high;
    }
  }
}

// Every byte at every place, over a background of the bytes around 'A' and 'Z', where a word's
// sums might carry or fall short; FindUpperAscii() is asked of ASCII only.
TEST(ByteScan, FindsTheFirstUpperCaseLetterOrByteAboveAscii) {
  for (std::size_t size = 0; size <= 40; ++size) {
    for (std::size_t at = 0; at <= size; ++at) {
      for (int c = 0; c < 0x100; ++c) {
        std::string text;
        for (std::size_t j = 0; j < size; ++j) text += "@[`{-0az"[j % 8];
        if (at < size) text[at] = static_cast<char>(c);
        const bool upper = at < size && c >= 'A' && c <= 'Z';
        if (c < 0x80) {
          EXPECT_EQ(FindUpperAscii(text.data(), size), upper ? at : size)
              << size << " " << at << " " << c;
        }
        EXPECT_EQ(FindNonAsciiOrUpper(text.data(), size), upper || c >= 0x80 ? at : size)
            << size << " " << at << " " << c;
      }
    }
  }
}

// Every text of up to three blocks over the bytes that matter, built from a seed: a CR LF may
// straddle two blocks, or the last block and the bytes after it, and a CR may end the text. The
// longer ones pass a count's bytes, which hold 255 blocks.
TEST(ByteScan, CountsLineBreaksWithCrLfAsOne) {
  const auto naive = [](const std::string& text) {
    std::size_t breaks = 0;
    for (std::size_t j = 0; j < text.size(); ++j) {
      const bool crLf = text[j] == '\r' && j + 1 < text.size() && text[j + 1] == '\n';
      breaks += text[j] == '\n' || (text[j] == '\r' && !crLf);
    }
    return breaks;
  };
  unsigned seed = 1;
  std::vector<std::size_t> sizes;
  for (std::size_t size = 0; size <= 50; ++size) sizes.push_back(size);
  for (const std::size_t size : {4079, 4080, 4081, 4097, 9000}) sizes.push_back(size);
  for (const std::size_t size : sizes) {
    for (int round = 0; round < 200; ++round) {
      std::string text;
      for (std::size_t j = 0; j < size; ++j) {
        seed = seed * 1103515245u + 12345u;
        text += "\r\na\xC3"[(seed >> 16) % 4];
      }
      EXPECT_EQ(CountLineBreaks(text.data(), text.size()), naive(text)) << size << " " << round;
    }
  }
  // Texts of LFs alone, or with one CR or CR LF late on, in a later run of blocks.
  for (const std::size_t at : {std::string::npos, std::size_t{15}, std::size_t{4095},
                               std::size_t{4096}, std::size_t{8191}, std::size_t{8990}}) {
    for (const char* crs : {"\r", "\r\n", "a\r"}) {
      std::string text;
      for (std::size_t j = 0; j < 9000; ++j) text += j % 7 == 0 ? '\n' : 'a';
      if (at != std::string::npos) text.replace(at, std::strlen(crs), crs);
      EXPECT_EQ(CountLineBreaks(text.data(), text.size()), naive(text)) << at << " " << crs;
    }
  }
  // A CR whose LF lies past the end counts alone.
  EXPECT_EQ(CountLineBreaks("abcdefghijklmnopq\r\n", 18), 1u);
}

// Windows of every length: shorter than a block, in overlapping blocks, and cut at 64 bytes.
TEST(ByteScan, BitsMarkEachMarkedByteOfAWindow) {
  const auto dots = [](auto bytes) { return scan::equal(bytes, '.'); };
  for (std::size_t size = 0; size <= 70; ++size) {
    for (std::size_t at = 0; at <= size; ++at) {
      std::string text(size, 'a');
      text += '.';  // past the end: never marked
      std::uint64_t want = 0;
      for (const std::size_t j : {at, size - at}) {
        if (j >= size) continue;
        text[j] = '.';
        if (j < 64) want |= std::uint64_t{1} << j;
      }
      EXPECT_EQ(scan::bits(text.data(), size, dots), want) << size << " " << at;
    }
  }
}

// A mask that marks the zeros a short text is filled up with, as JSON's control characters do,
// must not mark a text that holds none; and a byte past the end is never looked at.
TEST(ByteScan, CopiesAndSaysWhetherAByteIsMarked) {
  const auto controls = [](auto bytes) { return scan::below(bytes, 0x20); };
  for (std::size_t size = 0; size <= 48; ++size) {
    for (std::size_t at = 0; at <= size; ++at) {
      std::string text;
      for (std::size_t j = 0; j < size; ++j) text += static_cast<char>('a' + j % 26);
      if (at < size) text[at] = '\t';
      const std::string source = text + '\n';
      std::string copy(size + 8, '-');
      EXPECT_EQ(scan::copy(copy.data(), source.data(), size, controls), at < size)
          << size << " " << at;
      EXPECT_EQ(copy.substr(0, size), text) << size << " " << at;
      EXPECT_FALSE(scan::copy(copy.data(), source.data(), size, scan::NOTHING));
    }
  }
}

// A CR right after the bytes looked at, or a later stop, must not count.
TEST(ByteScan, LooksAtNoByteBeyondTheEnd) {
  const std::string text = "abcdefghij\n.\xE3\x80";
  for (std::size_t size = 0; size <= 10; ++size) {
    EXPECT_EQ(FindLineBreak(text.data(), size), size);
    EXPECT_EQ(FindNonAscii(text.data(), size), size);
    EXPECT_EQ(FindLabelEnd(text.data(), size).at, size);
  }
}

}  // namespace
}  // namespace idn
