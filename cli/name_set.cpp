#include "cli/name_set.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "text/byte_scan.h"

namespace idn::cli {

namespace {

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
void load16(std::string_view bytes, std::size_t at, bool fold, std::uint64_t& k1,
            std::uint64_t& k2, std::uint64_t& capitals) {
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

NameSet::Seen NameSet::add(const NameKey& key) {
  if ((used + 1) * 4 > slots.size() * 3) grow();
  const std::size_t mask = slots.size() - 1;
  for (std::size_t j = key.same[0] & mask;; j = (j + 1) & mask) {
    NameKey& slot = slots[j];
    if (isEmpty(slot)) {
      slot = key;
      ++used;
      return Seen::New;
    }
    if (sameName(slot, key)) {
      return slot.written == key.written ? Seen::Again : Seen::AgainOtherwiseWritten;
    }
  }
}

void NameSet::grow() {
  std::vector<NameKey> old(slots.size() * 2);
  old.swap(slots);
  const std::size_t mask = slots.size() - 1;
  for (const NameKey& key : old) {
    if (isEmpty(key)) continue;
    std::size_t j = key.same[0] & mask;
    while (!isEmpty(slots[j])) j = (j + 1) & mask;
    slots[j] = key;
  }
}

}  // namespace idn::cli
