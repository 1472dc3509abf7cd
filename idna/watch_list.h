#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace idn {

// The names a user protects (brands, their own domains), and which of them a name reads as: the
// same confusable skeleton (ICU's, character by character), label by label and for the whole
// name below its top-level label, with the top-level label, hyphens and the digit look-alikes
// 0/o and 1/l left out of the comparison. A watched name, and a name below one, imitates none.
// Built once and read from any thread.
class WatchList {
 public:
  // Adds a watched name in either form; throws PunycodeError if an ACE label of it does not
  // decode.
  void add(std::u16string_view name);
  // Room for `count` names, so that adding them rehashes nothing.
  void reserve(std::size_t count);
  std::size_t size() const { return written.size(); }

  // The watched name, as it was added, that the name `unicode` (decoded, in any letter case)
  // reads as; null if none.
  const std::u16string* imitated(std::u16string_view unicode) const;

 private:
  // Looked up by views, without a copy of the key.
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view text) const {
      return std::hash<std::u16string_view>{}(text);
    }
  };
  using Equal = std::equal_to<>;

  // A bit for the hash of each key of either table: most names imitate nothing, and are told so
  // without a walk through the tables, which are far bigger than a cache.
  bool mayHold(std::u16string_view key) const;
  void mark(std::u16string_view key);
  void growFilter(std::size_t keys);

  std::vector<std::uint64_t> filter;
  std::vector<std::u16string> written;
  std::unordered_map<std::u16string, std::size_t, Hash, Equal> bySkeleton;  // into `written`
  std::unordered_set<std::u16string, Hash, Equal> watched;  // decoded, in small letters
};

}  // namespace idn
