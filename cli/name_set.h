#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace idn::cli {

// What `unique` keeps of a name: 96 bits of a hash of its ASCII-case-folded ACE form, which tell
// names apart (two of 100,000,000 distinct names share one with a chance of about 1 in 10^13), and
// 32 bits of the name as written, which tell a name written again from the same name in another
// form or case: 0 for the folded ACE form itself, else a hash of the writing.
struct NameKey {
  std::uint32_t same[3];
  std::uint32_t written;

  // The key of a name whose ACE form is `ace` and which was written `input`.
  static NameKey Of(std::string_view ace, std::string_view input);
  // The key of the name as written `input`, letter case included.
  static NameKey Written(std::string_view input);
};

// The keys of the names seen so far, in an open-addressed table of 16 bytes a slot that is never
// more than three quarters full: 21 to 43 bytes a distinct name, however long the names are.
class NameSet {
 public:
  enum class Seen { New, Again, AgainOtherwiseWritten };
  // Adds `key`; says whether a name with its ACE form was there, and if so whether it was written
  // otherwise there.
  Seen add(const NameKey& key);
  // Starts fetching the slot `key` goes to, for an add() a few names later: a table of millions
  // of names is far from the processor, and each add would otherwise wait for memory.
  void prefetch(const NameKey& key) const {
    __builtin_prefetch(&slots[key.same[0] & (slots.size() - 1)]);
  }

 private:
  void grow();

  std::vector<NameKey> slots = std::vector<NameKey>(1024);
  std::size_t used = 0;
};

}  // namespace idn::cli
