#include "cli/name_set.h"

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

// `word` with its ASCII capitals made small, eight bytes at once: the sums of the low seven bits
// of each byte carry into no other, and a byte with its high bit set is left alone.
std::uint64_t foldCase(std::uint64_t word) {
  const std::uint64_t low = word & ~scan::HIGHS;
  const std::uint64_t capitals = (low + scan::ONES * (0x80 - 'A')) &
                                 ~(low + scan::ONES * (0x80 - 'Z' - 1)) & ~word & scan::HIGHS;
  return word | capitals >> 2;
}

// Sixteen bytes of `bytes` from `at` (fewer at the end, zeros after them), with ASCII capitals
// made small if `fold`; by whole loads, which a copy into a buffer on the stack would cost more
// than the hash.
void load16(std::string_view bytes, std::size_t at, bool fold, std::uint64_t& k1,
            std::uint64_t& k2) {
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
    k1 = foldCase(k1);
    k2 = foldCase(k2);
  }
}

// 128 bits of hash of `bytes` (ASCII case folded if `fold`), sixteen bytes a round in two lanes
// that feed each other, after the pattern of MurmurHash3's x64 variant: every bit of input moves
// about half the bits of output.
void hash128(std::string_view bytes, bool fold, std::uint64_t seed, std::uint64_t (&out)[2]) {
  constexpr std::uint64_t C1 = 0x87c37b91114253d5u, C2 = 0x4cf5ad432745937fu;
  std::uint64_t h1 = seed, h2 = seed;
  std::size_t j = 0;
  const auto lane = [](std::uint64_t k, std::uint64_t c1, std::uint64_t c2, int r) {
    return std::rotl(k * c1, r) * c2;
  };
  for (; j + 16 <= bytes.size(); j += 16) {
    std::uint64_t k1, k2;
    load16(bytes, j, fold, k1, k2);
    h1 ^= lane(k1, C1, C2, 31);
    h1 = (std::rotl(h1, 27) + h2) * 5 + 0x52dce729;
    h2 ^= lane(k2, C2, C1, 33);
    h2 = (std::rotl(h2, 31) + h1) * 5 + 0x38495ab5;
  }
  std::uint64_t k1, k2;
  load16(bytes, j, fold, k1, k2);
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
}

bool sameName(const NameKey& a, const NameKey& b) {
  return a.same[0] == b.same[0] && a.same[1] == b.same[1] && a.same[2] == b.same[2];
}

bool isEmpty(const NameKey& slot) { return (slot.same[0] | slot.same[1] | slot.same[2]) == 0; }

}  // namespace

namespace {

NameKey keyOf(std::string_view same, bool fold, std::string_view written) {
  std::uint64_t name[2], as[2];
  hash128(same, fold, 0, name);
  hash128(written, false, 1, as);
  NameKey key{{static_cast<std::uint32_t>(name[0]), static_cast<std::uint32_t>(name[0] >> 32),
               static_cast<std::uint32_t>(name[1])},
              static_cast<std::uint32_t>(as[0])};
  if (isEmpty(key)) key.same[0] = 1;  // all zeros marks an empty slot
  return key;
}

}  // namespace

NameKey NameKey::Of(std::string_view ace, std::string_view input) {
  return keyOf(ace, true, input);
}

NameKey NameKey::Written(std::string_view input) { return keyOf(input, false, input); }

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
