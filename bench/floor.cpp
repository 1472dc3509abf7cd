// floor_copy: reads a list, turns each line from UTF-8 into UTF-16 and back, and writes it.
// The least any converter of such a list has to do, written plainly; idnlist's time is put
// beside this one's.
#include <iostream>
#include <string>

namespace {

// Bytes that are not UTF-8 become U+FFFD; the floor needs no more care than that.
void toUtf16(const std::string& bytes, std::u16string& text) {
  // No UTF-8 sequence gives more UTF-16 units than it has bytes.
  text.resize(bytes.size());
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length = 0;
    char32_t point = 0;
    if (lead < 0x80) {
      length = 1;
      point = lead;
    } else if (lead >= 0xC2 && lead < 0xE0) {
      length = 2;
      point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      length = 3;
      point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead < 0xF5) {
      length = 4;
      point = lead & 0x07;
    }
    bool valid = length > 0 && i + length <= bytes.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) valid = false;
      point = (point << 6) | (next & 0x3F);
    }
    if (valid && ((length == 3 && (point < 0x800 || (point >= 0xD800 && point <= 0xDFFF))) ||
                  (length == 4 && (point < 0x10000 || point > 0x10FFFF)))) {
      valid = false;
    }
    if (!valid) {
      text[units++] = u'\uFFFD';
      ++i;
      continue;
    }
    if (point >= 0x10000) {
      text[units++] = static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
      text[units++] = static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
    } else {
      text[units++] = static_cast<char16_t>(point);
    }
    i += length;
  }
  text.resize(units);
}

void toUtf8(const std::u16string& text, std::string& bytes) {
  // At most three bytes per UTF-16 unit; a pair of two gives four.
  bytes.resize(text.size() * 3);
  std::size_t size = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t point = text[i];
    if (point >= 0xD800 && point <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      point = 0x10000 + ((point - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (point >= 0xD800 && point <= 0xDFFF) {
      point = 0xFFFD;
    }
    if (point < 0x80) {
      bytes[size++] = static_cast<char>(point);
    } else if (point < 0x800) {
      bytes[size++] = static_cast<char>(0xC0 | (point >> 6));
      bytes[size++] = static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
      bytes[size++] = static_cast<char>(0xE0 | (point >> 12));
      bytes[size++] = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
      bytes[size++] = static_cast<char>(0x80 | (point & 0x3F));
    } else {
      bytes[size++] = static_cast<char>(0xF0 | (point >> 18));
      bytes[size++] = static_cast<char>(0x80 | ((point >> 12) & 0x3F));
      bytes[size++] = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
      bytes[size++] = static_cast<char>(0x80 | (point & 0x3F));
    }
  }
  bytes.resize(size);
}

}  // namespace

int main() {
  std::ios::sync_with_stdio(false);
  // Tied, std::cin flushes std::cout before every line it reads: a write per line.
  std::cin.tie(nullptr);
  std::string line;
  std::u16string text;
  std::string bytes;
  while (std::getline(std::cin, line)) {
    toUtf16(line, text);
    toUtf8(text, bytes);
    bytes += '\n';
    std::cout << bytes;
  }
  std::cout.flush();
  return std::cout.good() ? 0 : 1;
}
