#include "codec/punycode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

namespace idn {

namespace {

constexpr int32_t MAXINT = std::numeric_limits<int32_t>::max();
constexpr char32_t MAX_CODE_POINT = 0x10FFFF;

constexpr std::u16string_view ACE_PREFIX = u"xn--";
constexpr char16_t LABEL_SEPARATOR = u'.';
constexpr char16_t LABEL_SUFFIX = u'.';
constexpr char16_t EMPTY_LABEL_TEXT = u'.';

// Labels of up to these many UTF-16 units take the paths on stack buffers; longer ones take
// the O(n log n) paths, so no label can make a conversion quadratic.
constexpr std::size_t SHORT_ENCODE = 64;
constexpr std::size_t TINY_DECODE = 32;
constexpr std::size_t SHORT_DECODE = 128;
// The most digits one delta can take: every digit divides what is left by at least 10.
constexpr int32_t MAX_DIGITS_PER_POINT = 11;

bool isSeparator(char16_t c) {
  // RFC 3490 names the ideographic, fullwidth and halfwidth ideographic full stops as dots too.
  return c == LABEL_SEPARATOR || c == u'\u3002' || c == u'\uFF0E' || c == u'\uFF61';
}

bool isHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Writes code points as UTF-16 into `dest`, which has room for two units each; returns the end.
char16_t* toUtf16(const char32_t* points, std::size_t count, char16_t* dest) {
  for (std::size_t i = 0; i < count; ++i) {
    const char32_t c = points[i];
    if (c > 0xFFFF) {
      *dest++ = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      *dest++ = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      *dest++ = static_cast<char16_t>(c);
    }
  }
  return dest;
}

std::string describe(char32_t c) {
  char text[16];
  if (c >= 0x21 && c < 0x7F) {
    std::snprintf(text, sizeof text, "'%c'", static_cast<char>(c));
  } else {
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  }
  return text;
}

// Kept out of line so building a message costs the hot loops nothing.
[[noreturn, gnu::cold, gnu::noinline]] void fail(const std::string& message) {
  throw PunycodeError(message);
}

[[noreturn, gnu::cold, gnu::noinline]] void failInvalidDigitValue(int32_t d) {
  fail("invalid digit value " + std::to_string(d));
}

[[noreturn, gnu::cold, gnu::noinline]] void failInvalidDigitCharacter(int32_t c) {
  fail("invalid digit character " + describe(static_cast<char32_t>(c)));
}

constexpr std::string_view DIGITS = "abcdefghijklmnopqrstuvwxyz0123456789";

// -1 marks a character that is no digit; upper-case letters are digits too.
constexpr std::array<int8_t, 128> DIGIT_VALUES = [] {
  std::array<int8_t, 128> values{};
  for (int8_t& value : values) value = -1;
  for (int d = 0; d < 36; ++d)
    values[static_cast<unsigned char>(DIGITS[d])] = static_cast<int8_t>(d);
  for (int d = 0; d < 26; ++d) values['A' + d] = static_cast<int8_t>(d);
  return values;
}();

// ceil(2^40 / d): for x below 2^24 and d up to 256, (x * RECIPROCALS[d]) >> 40 is exactly
// x / d, since the rounding error x * (d - 1) / 2^40 stays below 1 / d.
constexpr std::array<uint64_t, 257> RECIPROCALS = [] {
  std::array<uint64_t, 257> reciprocals{};
  for (uint64_t d = 1; d <= 256; ++d) reciprocals[d] = ((uint64_t{1} << 40) + d - 1) / d;
  return reciprocals;
}();

// A division by a small count costs a multiply instead of a divide instruction: decoding
// divides by the output length at every code point.
inline uint32_t divide(uint32_t x, uint32_t d) {
  if (x < (1u << 24) && d <= 256) [[likely]] {
    return static_cast<uint32_t>((x * RECIPROCALS[d]) >> 40);
  }
  return x / d;
}

// Portable: without a POPCNT instruction in the baseline, std::popcount calls into libgcc.
inline int32_t popcount(uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555;
  x = (x & 0x3333333333333333) + ((x >> 2) & 0x3333333333333333);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0F;
  return static_cast<int32_t>((x * 0x0101010101010101) >> 56);
}

// The last step of adapt() for every delta its loop can leave (0 to 455): a table lookup
// instead of a division on every number.
constexpr std::array<uint8_t, 456> ADAPT_TAIL = [] {
  std::array<uint8_t, 456> tail{};
  for (int d = 0; d < 456; ++d) tail[d] = static_cast<uint8_t>((36 * d) / (d + 38));
  return tail;
}();

}  // namespace

inline int32_t Punycode::adapt(int32_t delta, int32_t numpoints, bool first) {
  static_assert(((BASE - TMIN) * TMAX) / 2 + 1 == ADAPT_TAIL.size());
  static_assert(BASE - TMIN + 1 == 36 && SKEW == 38);
  // Unsigned, so the constant divisions compile to a multiply; delta is never negative here.
  uint32_t d = static_cast<uint32_t>(delta);
  d = first ? d / DAMP : d / 2;
  d += divide(d, static_cast<uint32_t>(numpoints));
  int32_t k = 0;
  while (d > ((BASE - TMIN) * TMAX) / 2) {
    d /= BASE - TMIN;
    k += BASE;
  }
  return k + ADAPT_TAIL[d];
}

inline bool Punycode::isBasic(char32_t c) { return c < 0x80; }

inline int32_t Punycode::threshold(int32_t k, int32_t bias) {
  // k <= bias gives TMIN and k >= bias + TMAX gives TMAX: a clamp, without branches.
  return std::clamp(k - bias, TMIN, TMAX);
}

inline int32_t Punycode::digit2codepoint(int32_t d) {
  if (d >= 0 && d < 36) [[likely]]
    return DIGITS[d];
  failInvalidDigitValue(d);
}

inline int32_t Punycode::codepoint2digit(int32_t c) {
  // Decoders must take upper-case digits too: zone files often hold names in capitals.
  if (c >= 0 && c < 128 && DIGIT_VALUES[c] >= 0) [[likely]]
    return DIGIT_VALUES[c];
  failInvalidDigitCharacter(c);
}

inline char16_t* Punycode::writeNumber(int32_t q, int32_t bias, char16_t* dest) {
  for (int32_t k = BASE;; k += BASE) {
    const int32_t t = threshold(k, bias);
    if (q < t) break;
    // One way for every t: branching on t would guess wrong on every other digit.
    const uint32_t rest = static_cast<uint32_t>(q - t);
    const uint32_t base = static_cast<uint32_t>(BASE - t);
    const uint32_t next = divide(rest, base);
    const uint32_t digit = rest - next * base;
    *dest++ = static_cast<char16_t>(digit2codepoint(t + static_cast<int32_t>(digit)));
    q = static_cast<int32_t>(next);
  }
  *dest++ = static_cast<char16_t>(digit2codepoint(q));
  return dest;
}

namespace {

// Calls `visit` with every code point of UTF-16 text; a lone surrogate stands for itself, so
// any input round-trips.
template <typename Visit>
void forEachCodePoint(std::u16string_view input, Visit visit) {
  for (std::size_t i = 0; i < input.size(); ++i) {
    char32_t c = input[i];
    if (isHighSurrogate(c) && i + 1 < input.size() && isLowSurrogate(input[i + 1])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (input[i + 1] - 0xDC00);
      ++i;
    }
    visit(c);
  }
}

}  // namespace

// A set of positions with rank and extraction by rank in O(log n): a bit per position, and a
// Fenwick tree over the member counts of its 64-bit words. The tree has a 64th of the entries a
// tree over positions would need, so its dependent loads stay in the near caches even for a 1 MB
// label.
class Punycode::PositionSet {
 public:
  // Positions 0 to size - 1, all of them members if `full`. One word more than the whole words
  // keeps the last word from ever being full; words up to a power of two stay empty, so
  // extract() needs no bound.
  PositionSet(int32_t size, bool full)
      : bits(static_cast<std::size_t>(size) / 64 + 1, 0),
        capacity(std::bit_ceil(bits.size())),
        tree(capacity + 1, 0) {
    if (!full) return;
    std::fill(bits.begin(), bits.end() - 1, ~uint64_t{0});
    bits.back() = (uint64_t{1} << (size % 64)) - 1;
    // Built in O(n): each node passes its sum on to its parent.
    for (std::size_t i = 1; i <= capacity; ++i) {
      if (i <= bits.size()) tree[i] += popcount(bits[i - 1]);
      const std::size_t parent = i + lowestBit(i);
      if (parent <= capacity) tree[parent] += tree[i];
    }
  }

  void insert(int32_t position) {
    const std::size_t word = static_cast<std::size_t>(position) / 64;
    bits[word] |= uint64_t{1} << (position % 64);
    for (std::size_t i = word + 1; i <= capacity; i += lowestBit(i)) ++tree[i];
  }

  // How many members lie before `position`.
  int32_t rank(int32_t position) const {
    const std::size_t word = static_cast<std::size_t>(position) / 64;
    int32_t sum = popcount(bits[word] & ((uint64_t{1} << (position % 64)) - 1));
    for (std::size_t i = word; i > 0; i -= lowestBit(i)) sum += tree[i];
    return sum;
  }

  // Removes the (k+1)-th member and returns it. The descent passes every node whose range
  // holds it, so it takes the member off their counts on the way instead of a second walk.
  // It selects instead of branching: each step goes either way half the time, which no
  // branch predictor can guess. (The root is never read, so it keeps its stale count.)
  int32_t extract(int32_t k) {
    std::size_t word = 0;
    for (std::size_t step = capacity / 2; step > 0; step /= 2) {
      int32_t& count = tree[word + step];
      const bool right = count <= k;
      count -= right ? 0 : 1;
      word += right ? step : 0;
      k -= right ? count : 0;
    }
    uint64_t x = bits[word];
    int32_t position = 0;
    for (int32_t width = 32; width > 0; width /= 2) {
      const int32_t low = popcount(x & ((uint64_t{1} << width) - 1));
      const bool up = low <= k;
      k -= up ? low : 0;
      x = up ? x >> width : x;
      position += up ? width : 0;
    }
    bits[word] &= ~(uint64_t{1} << position);
    return static_cast<int32_t>(word * 64) + position;
  }

 private:
  static std::size_t lowestBit(std::size_t i) { return i & (~i + 1); }

  std::vector<uint64_t> bits;
  std::size_t capacity;
  std::vector<int32_t> tree;
};

namespace {

// The short path's PositionSet: a label of up to 64 code points fits one word, so a rank is
// one popcount.
class PositionBits {
 public:
  explicit PositionBits(uint64_t bits) : bits(bits) {}
  int32_t rank(int32_t position) const { return popcount(bits & ((uint64_t{1} << position) - 1)); }
  void insert(int32_t position) { bits |= uint64_t{1} << position; }

 private:
  uint64_t bits;
};

}  // namespace

// The textbook encoder scans the whole label for every distinct code point: quadratic on long
// labels, and a branch on every unit that the processor mostly guesses wrong. Visiting the
// non-basic code points in the order of their keys (code point, then position) instead, the
// delta of each is the count of smaller code points between it and the one before, which
// `smaller` (the positions of the code points below n) answers by rank. The result and every
// overflow test are the textbook ones, raised in the same order.
template <typename Key, typename Counter, typename Emit>
void Punycode::encodeSorted(const Key* keys, std::size_t count, int positionBits, int32_t b,
                            Counter& smaller, Emit emit) {
  const Key positionMask = (Key{1} << positionBits) - 1;
  const auto codePoint = [&](std::size_t j) {
    return static_cast<int32_t>(keys[j] >> positionBits);
  };
  const auto position = [&](std::size_t j) { return static_cast<int32_t>(keys[j] & positionMask); };
  int32_t n = INITIAL_N;
  int32_t delta = 0;
  int32_t bias = INITIAL_BIAS;
  int32_t h = b;
  int32_t members = b;  // code points below n: the basic ones, then every one passed
  for (std::size_t j = 0; j < count;) {
    const int32_t m = codePoint(j);
    // The same test as m - n > (maxint - delta) / (h + 1), without dividing.
    if (int64_t{m - n} * (h + 1) > MAXINT - delta) {
      fail("overflow: the label's characters lie too far apart");
    }
    delta += (m - n) * (h + 1);
    n = m;
    // A position holding n is no member yet, so the count just past one occurrence is its own
    // rank: one rank per occurrence, and what follows the last one is all the rest.
    const std::size_t first = j;
    int32_t before = 0;
    for (; j < count && codePoint(j) == n; ++j) {
      const int32_t rank = smaller.rank(position(j));
      if (rank - before > MAXINT - delta) fail("overflow: the label is too long");
      delta += rank - before;
      emit(delta, bias);
      bias = adapt(delta, h + 1, h == b);
      delta = 0;
      ++h;
      before = rank;
    }
    if (members - before > MAXINT - delta) fail("overflow: the label is too long");
    delta += members - before;
    members += static_cast<int32_t>(j - first);
    for (std::size_t k = first; k < j; ++k) smaller.insert(position(k));
    ++delta;
    ++n;
  }
}

void Punycode::Encode(std::u16string_view input, std::u16string& out) {
  const std::size_t start = out.size();
  try {
    if (input.size() <= SHORT_ENCODE) {
      std::array<uint32_t, SHORT_ENCODE> unsorted;
      std::array<uint32_t, SHORT_ENCODE> keys;
      std::array<char16_t, SHORT_ENCODE * MAX_DIGITS_PER_POINT + 1> buffer;
      char16_t* dest = buffer.data();
      uint64_t basic = 0;
      int32_t count = 0;
      int32_t length = 0;
      forEachCodePoint(input, [&](char32_t c) {
        if (isBasic(c)) {
          *dest++ = static_cast<char16_t>(c);
          basic |= uint64_t{1} << length;
        } else {
          // Code points need 21 bits and positions 6.
          unsorted[count++] = static_cast<uint32_t>(c) << 6 | static_cast<uint32_t>(length);
        }
        ++length;
      });
      // Keys are distinct, so each one's rank is its place. Counting ranks takes no branch the
      // processor could guess wrong, where an insertion sort takes one per key.
      for (int32_t j = 0; j < count; ++j) {
        int32_t rank = 0;
        for (int32_t k = 0; k < count; ++k) rank += unsorted[k] < unsorted[j];
        keys[rank] = unsorted[j];
      }
      const int32_t b = static_cast<int32_t>(dest - buffer.data());
      if (b > 0) *dest++ = DELIMITER;
      PositionBits smaller(basic);
      encodeSorted(keys.data(), static_cast<std::size_t>(count), 6, b, smaller,
                   [&dest](int32_t delta, int32_t bias) { dest = writeNumber(delta, bias, dest); });
      out.append(buffer.data(), dest);
      return;
    }
    // Every count of the algorithm must fit its signed 32-bit counters.
    if (input.size() >= static_cast<std::size_t>(MAXINT)) fail("overflow: the label is too long");
    std::vector<uint64_t> keys;
    PositionSet smaller(static_cast<int32_t>(input.size()), false);
    int32_t length = 0;
    forEachCodePoint(input, [&](char32_t c) {
      if (isBasic(c)) {
        out.push_back(static_cast<char16_t>(c));
        smaller.insert(length);
      } else {
        keys.push_back(uint64_t{c} << 32 | static_cast<uint32_t>(length));
      }
      ++length;
    });
    const int32_t b = length - static_cast<int32_t>(keys.size());
    if (b > 0) out.push_back(DELIMITER);
    std::sort(keys.begin(), keys.end());
    // Digits go out number by number: room for the worst case of every number at once would
    // cost a huge label several times its output.
    std::array<char16_t, MAX_DIGITS_PER_POINT> digits;
    encodeSorted(keys.data(), keys.size(), 32, b, smaller, [&](int32_t delta, int32_t bias) {
      out.append(digits.data(), writeNumber(delta, bias, digits.data()));
    });
  } catch (...) {
    out.resize(start);
    throw;
  }
}

std::u16string Punycode::Encode(std::u16string_view input) {
  std::u16string out;
  Encode(input, out);
  return out;
}

// The generalized variable-length integers after the basic code points, each turned into a
// code point and its position; `insert(position, length, codePoint)` places it among the
// `length` already there. Returns the final length.
template <typename Insert>
int32_t Punycode::decodeNumbers(std::u16string_view input, int32_t b, Insert insert) {
  int32_t n = INITIAL_N;
  int32_t i = 0;
  int32_t bias = INITIAL_BIAS;
  int32_t length = b;
  const int32_t size = static_cast<int32_t>(input.size());
  for (int32_t read = b > 0 ? b + 1 : 0; read < size;) {
    const int32_t oldi = i;
    int32_t w = 1;
    for (int32_t k = BASE;; k += BASE) {
      if (read >= size) fail("invalid input: the label ends inside a number");
      const int32_t digit = codepoint2digit(input[read++]);
      // digit * w > maxint - i is the same test as digit > (maxint - i) / w, without dividing.
      if (int64_t{digit} * w > MAXINT - i) fail("overflow: a number is too large");
      i += digit * w;
      const int32_t t = threshold(k, bias);
      if (digit < t) break;
      w *= BASE - t;
    }
    bias = adapt(i - oldi, length + 1, oldi == 0);
    const int32_t step =
        static_cast<int32_t>(divide(static_cast<uint32_t>(i), static_cast<uint32_t>(length + 1)));
    if (step > MAXINT - n) fail("overflow: a code point is too large");
    n += step;
    i -= step * (length + 1);
    if (n > static_cast<int32_t>(MAX_CODE_POINT)) {
      fail("invalid input: decodes to a value above U+10FFFF");
    }
    insert(i, length, static_cast<char32_t>(n));
    ++length;
    ++i;
  }
  return length;
}

void Punycode::decodeInto(std::u16string_view input, std::u16string& out) {
  if (input.size() >= static_cast<std::size_t>(MAXINT)) fail("overflow: the label is too long");
  const std::size_t delimiter = input.rfind(DELIMITER);
  const int32_t b = delimiter == std::u16string_view::npos ? 0 : static_cast<int32_t>(delimiter);
  for (int32_t j = 0; j < b; ++j) {
    if (!isBasic(input[j])) {
      fail("invalid input: " + describe(input[j]) + " before the last '-'");
    }
  }

  if (input.size() <= TINY_DECODE) {
    // Typical labels: each code point remembers its slot, and an insertion moves the slots at
    // or after it up by one, in a fixed-width loop the compiler turns into a few vector
    // operations, where moving the code points themselves branches on how many there are.
    std::array<uint8_t, TINY_DECODE> slots{};
    std::array<char32_t, TINY_DECODE> values;
    for (int32_t j = 0; j < b; ++j) {
      slots[j] = static_cast<uint8_t>(j);
      values[j] = input[j];
    }
    const int32_t length =
        decodeNumbers(input, b, [&](int32_t position, int32_t count, char32_t c) {
          const uint8_t at = static_cast<uint8_t>(position);
          for (uint8_t& slot : slots) slot = static_cast<uint8_t>(slot + (slot >= at));
          slots[count] = at;
          values[count] = c;
        });
    std::array<char32_t, TINY_DECODE> points;
    for (int32_t j = 0; j < length; ++j) points[slots[j]] = values[j];
    std::array<char16_t, 2 * TINY_DECODE> units;
    out.append(units.data(), toUtf16(points.data(), length, units.data()));
    return;
  }

  if (input.size() <= SHORT_DECODE) {
    // Every code point takes at least one unit of the input, so the array has room.
    std::array<char32_t, SHORT_DECODE> points;
    for (int32_t j = 0; j < b; ++j) points[j] = input[j];
    const int32_t length =
        decodeNumbers(input, b, [&points](int32_t position, int32_t count, char32_t c) {
          // A plain loop: these moves are too short to pay for a call to memmove.
          for (int32_t j = count; j > position; --j) points[j] = points[j - 1];
          points[position] = c;
        });
    std::array<char16_t, 2 * SHORT_DECODE> units;
    out.append(units.data(), toUtf16(points.data(), length, units.data()));
    return;
  }

  // Inserting into a long array one by one is quadratic: record each insertion instead, then
  // walk them backwards, where each one's final slot is the free slot at its position.
  std::vector<std::pair<int32_t, char32_t>> insertions;  // (position when inserted, code point)
  insertions.reserve(input.size());
  for (int32_t j = 0; j < b; ++j) insertions.emplace_back(j, input[j]);
  const int32_t length =
      decodeNumbers(input, b, [&insertions](int32_t position, int32_t, char32_t c) {
        insertions.emplace_back(position, c);
      });
  std::vector<char32_t> points(length);
  PositionSet free(length, true);
  for (int32_t j = length - 1; j >= 0; --j) {
    points[free.extract(insertions[j].first)] = insertions[j].second;
  }
  // Sized exactly: a huge label must not cost twice its output.
  std::size_t units = points.size();
  for (const char32_t c : points) units += c > 0xFFFF;
  const std::size_t at = out.size();
  out.resize(at + units);
  toUtf16(points.data(), points.size(), out.data() + at);
}

void Punycode::Decode(std::u16string_view input, std::u16string& out) {
  const std::size_t start = out.size();
  try {
    decodeInto(input, out);
  } catch (...) {
    out.resize(start);
    throw;
  }
}

std::u16string Punycode::Decode(std::u16string_view input) {
  std::u16string out;
  Decode(input, out);
  return out;
}

bool Punycode::isIDN(std::u16string_view s) {
  for (char16_t c : s) {
    if (c >= 0x80) return true;
  }
  return false;
}

namespace {

// Calls `visit` with every label of `domain`, empty ones included.
template <typename Visit>
void forEachLabel(std::u16string_view domain, Visit visit) {
  std::size_t begin = 0;
  for (std::size_t j = 0; j < domain.size(); ++j) {
    if (isSeparator(domain[j])) {
      visit(domain.substr(begin, j - begin));
      begin = j + 1;
    }
  }
  visit(domain.substr(begin));
}

bool startsWithAcePrefix(std::u16string_view label) {
  if (label.size() <= ACE_PREFIX.size()) return false;
  for (std::size_t j = 0; j < ACE_PREFIX.size(); ++j) {
    char16_t c = label[j];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + (u'a' - u'A'));
    if (c != ACE_PREFIX[j]) return false;
  }
  return true;
}

void dropFinalFullStop(std::u16string& out, std::size_t start) {
  if (out.size() > start && out.back() == u'.') out.pop_back();
}

}  // namespace

void Punycode::EncodingDomain(std::u16string_view domain, std::u16string& out) {
  // Copying every ASCII label with its suffix and dropping the last one gives the name back.
  if (!isIDN(domain)) {
    out.append(domain);
    return;
  }
  const std::size_t start = out.size();
  try {
    forEachLabel(domain, [&out](std::u16string_view label) {
      if (isIDN(label)) {
        out.append(ACE_PREFIX);
        Encode(label, out);
      } else {
        out.append(label);
      }
      out.push_back(LABEL_SUFFIX);
    });
  } catch (...) {
    out.resize(start);
    throw;
  }
  dropFinalFullStop(out, start);
}

std::u16string Punycode::EncodingDomain(std::u16string_view domain) {
  std::u16string out;
  EncodingDomain(domain, out);
  return out;
}

void Punycode::DecodingDomain(std::u16string_view domain, std::u16string& out) {
  const std::size_t start = out.size();
  try {
    forEachLabel(domain, [&out](std::u16string_view label) {
      if (label.empty()) {
        out.push_back(EMPTY_LABEL_TEXT);
        return;
      }
      if (startsWithAcePrefix(label)) {
        Decode(label.substr(ACE_PREFIX.size()), out);
      } else {
        out.append(label);
      }
      out.push_back(LABEL_SUFFIX);
    });
  } catch (...) {
    out.resize(start);
    throw;
  }
  dropFinalFullStop(out, start);
}

std::u16string Punycode::DecodingDomain(std::u16string_view domain) {
  std::u16string out;
  DecodingDomain(domain, out);
  return out;
}

}  // namespace idn
