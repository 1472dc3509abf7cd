#include "cli/name_set.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "text/byte_scan.h"

namespace idn::cli {

namespace {

constexpr std::size_t FIRST_HOMES = 1024;
// How many slots a key that finds none free up to the last one adds past it at first: a few, as
// the table is at most three quarters full and keys fall evenly over it.
constexpr std::size_t SPILL_SLOTS = 64;

std::uint64_t mix(std::uint64_t k) {
  k ^= k >> 33;
  k *= 0xff51afd7ed558ccdu;
  k ^= k >> 33;
  k *= 0xc4ceb9fe1a85ec53u;
  return k ^ (k >> 33);
}

// The high bit of each byte of `word` that is an ASCII capital, eight bytes at once: a byte with
// its high bit set is none.
std::uint64_t capitalsIn(std::uint64_t word) { return scan::upper(word & ~scan::HIGHS) & ~word; }

// Sixteen bytes of `bytes` from `at` (fewer at the end, zeros after them), with ASCII capitals
// made small if `fold`, which then marks in `capitals` each one it saw; by whole loads, which a
// copy into a buffer on the stack would cost more than the hash.
void load16(std::string_view bytes, std::size_t at, bool fold, std::uint64_t& k1, std::uint64_t& k2,
            std::uint64_t& capitals) {
  const char* p = bytes.data() + at;
  const std::size_t size = bytes.size() - at < 16 ? bytes.size() - at : 16;
  if (size >= 8) {
    const std::size_t more = size - 8;
    k1 = scan::load(p);
    k2 = more == 8 ? scan::load(p + 8) : more == 0 ? 0 : scan::loadShort(p + 8, more);
  } else {
    k1 = scan::loadShort(p, size);
    k2 = 0;
  }
  if (fold) {
    const std::uint64_t capitals1 = capitalsIn(k1), capitals2 = capitalsIn(k2);
    k1 |= capitals1 >> 2;
    k2 |= capitals2 >> 2;
    capitals |= capitals1 | capitals2;
  }
}

// A word of `bytes` from `at` on, fewer bytes at the end.
std::uint64_t load8(std::string_view bytes, std::size_t at) {
  const std::size_t left = bytes.size() - at;
  return left >= 8 ? scan::load(bytes.data() + at) : scan::loadShort(bytes.data() + at, left);
}

// 128 bits of hash of `bytes` (ASCII case folded if `fold`), sixteen bytes a round in two lanes
// that feed each other, after the pattern of MurmurHash3's x64 variant: every bit of input moves
// about half the bits of output. True if folding made a capital small.
bool hash128(std::string_view bytes, bool fold, std::uint64_t seed, std::uint64_t (&out)[2]) {
  constexpr std::uint64_t C1 = 0x87c37b91114253d5u, C2 = 0x4cf5ad432745937fu;
  std::uint64_t h1 = seed, h2 = seed;
  std::size_t j = 0;
  std::uint64_t capitals = 0;
  const auto lane = [](std::uint64_t k, std::uint64_t c1, std::uint64_t c2, int r) {
    return std::rotl(k * c1, r) * c2;
  };
  for (; j + 16 <= bytes.size(); j += 16) {
    std::uint64_t k1, k2;
    load16(bytes, j, fold, k1, k2, capitals);
    h1 ^= lane(k1, C1, C2, 31);
    h1 = (std::rotl(h1, 27) + h2) * 5 + 0x52dce729;
    h2 ^= lane(k2, C2, C1, 33);
    h2 = (std::rotl(h2, 31) + h1) * 5 + 0x38495ab5;
  }
  std::uint64_t k1, k2;
  load16(bytes, j, fold, k1, k2, capitals);
  h1 ^= lane(k1, C1, C2, 31);
  h2 ^= lane(k2, C2, C1, 33);
  h1 ^= bytes.size();
  h2 ^= bytes.size();
  h1 += h2;
  h2 += h1;
  h1 = mix(h1);
  h2 = mix(h2);
  h1 += h2;
  h2 += h1;
  out[0] = h1;
  out[1] = h2;
  return capitals != 0;
}

// 32 bits of hash of `bytes`, a word a round: they tell apart only the writings of one name, whose
// 96 bits are the same, so a quarter of the rounds of hash128 do.
std::uint32_t hash32(std::string_view bytes) {
  constexpr std::uint64_t C = 0x9e3779b97f4a7c15u;
  std::uint64_t h = bytes.size() * C;
  for (std::size_t j = 0; j < bytes.size(); j += 8) h = std::rotl((h ^ load8(bytes, j)) * C, 29);
  return static_cast<std::uint32_t>(mix(h));
}

bool sameName(const NameKey& a, const NameKey& b) {
  return a.same[0] == b.same[0] && a.same[1] == b.same[1] && a.same[2] == b.same[2];
}

bool isEmpty(const NameKey& slot) { return (slot.same[0] | slot.same[1] | slot.same[2]) == 0; }

NameKey keyOf(const std::uint64_t (&name)[2], std::uint32_t written) {
  NameKey key{{static_cast<std::uint32_t>(name[0]), static_cast<std::uint32_t>(name[0] >> 32),
               static_cast<std::uint32_t>(name[1])},
              written};
  if (isEmpty(key)) key.same[0] = 1;  // all zeros marks an empty slot
  return key;
}

}  // namespace

NameKey NameKey::Of(std::string_view ace, std::string_view input) {
  std::uint64_t name[2];
  const bool folded = hash128(ace, true, 0, name);
  // A name written as its own folded ACE form (most ASCII names) is hashed once: that writing is
  // marked 0, which no other writing's hash is.
  const std::uint32_t written =
      folded || input != ace ? std::max<std::uint32_t>(hash32(input), 1) : 0;
  return keyOf(name, written);
}

// Only the 96 bits tell writings apart here: each is a name of its own.
NameKey NameKey::Written(std::string_view input) {
  std::uint64_t name[2];
  hash128(input, false, 0, name);
  return keyOf(name, 0);
}

NameSet::NameSet()
    : slots(static_cast<NameKey*>(std::calloc(FIRST_HOMES, sizeof(NameKey)))),
      lastHome(FIRST_HOMES - 1),
      count(FIRST_HOMES) {
  if (!slots) throw std::bad_alloc();
}

NameSet::~NameSet() { std::free(slots); }

NameSet::Seen NameSet::add(const NameKey& key) {
  if ((used + 1) * 4 > (lastHome + 1) * 3) grow();
  // Found before `slots` is read: finding it may move them.
  const std::size_t j = slotOf(key);
  NameKey& slot = slots[j];
  if (isEmpty(slot)) {
    slot = key;
    ++used;
    return Seen::New;
  }
  return slot.written == key.written ? Seen::Again : Seen::AgainOtherwiseWritten;
}

void NameSet::put(const NameKey& key) {
  const std::size_t j = slotOf(key);
  slots[j] = key;
}

std::size_t NameSet::slotOf(const NameKey& key) {
  for (std::size_t j = key.same[0] & lastHome;; ++j) {
    if (j == count) spillFurther();
    if (isEmpty(slots[j]) || sameName(slots[j], key)) return j;
  }
}

void NameSet::spillFurther() {
  // Twice as many each time: keys made to fall together must not cost a growth each.
  extend(std::max(SPILL_SLOTS, count - (lastHome + 1)));
}

void NameSet::extend(std::size_t more) {
  void* const bigger = std::realloc(slots, (count + more) * sizeof(NameKey));
  if (!bigger) throw std::bad_alloc();
  slots = static_cast<NameKey*>(bigger);
  std::memset(static_cast<void*>(slots + count), 0, more * sizeof(NameKey));
  count += more;
}

void NameSet::grow() {
  const std::size_t homes = lastHome + 1;
  // The keys past the last home go back in last: the new homes start there.
  std::vector<NameKey> spilled;
  for (std::size_t j = homes; j < count; ++j) {
    if (!isEmpty(slots[j])) spilled.push_back(slots[j]);
  }
  const std::size_t spill = count;
  if (count < 2 * homes) extend(2 * homes - count);
  std::memset(static_cast<void*>(slots + homes), 0, (spill - homes) * sizeof(NameKey));
  lastHome = 2 * homes - 1;
  // In their order, each key leaves its slot for its new home, which is its old one or a half
  // further. It goes back at or before the slot it left, or into the new half, which only the
  // keys before it have filled; so no key is ever found past a slot emptied after it was put.
  for (std::size_t j = 0; j < homes; ++j) {
    if (isEmpty(slots[j])) continue;
    const NameKey key = slots[j];
    slots[j] = NameKey{};
    put(key);
  }
  for (const NameKey& key : spilled) put(key);
}

}  // namespace idn::cli
