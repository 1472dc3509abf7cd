#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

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
// more than three quarters full: 21 to 43 bytes a distinct name, however long the names are. A
// name looked for from its home slot on may go past the last home into slots beyond it, never
// back to the first: so the table doubles in its own memory, which the system may move rather
// than copy, and only the new half takes fresh pages. Fresh pages cost more than the rest of a
// growth here.
class NameSet {
 public:
  NameSet();
  ~NameSet();
  NameSet(const NameSet&) = delete;
  NameSet& operator=(const NameSet&) = delete;

  enum class Seen { New, Again, AgainOtherwiseWritten };
  // Adds `key`; says whether a name with its ACE form was there, and if so whether it was written
  // otherwise there. Throws std::bad_alloc, the set as it was, but for a table that ran short
  // while it grew: then it may have lost names.
  Seen add(const NameKey& key);
  // Starts fetching the slot `key` goes to, for an add() a few names later: a table of millions
  // of names is far from the processor, and each add would otherwise wait for memory.
  void prefetch(const NameKey& key) const { __builtin_prefetch(&slots[key.same[0] & lastHome]); }

 private:
  void grow();
  // The slot from `key`'s home on that holds its name, or else the first empty one; it may add
  // slots past the last, which moves them.
  std::size_t slotOf(const NameKey& key);
  // Puts `key`, which is not there, in the first empty slot from its home on.
  void put(const NameKey& key);
  // Room for more slots past the last one, empty.
  void spillFurther();
  void extend(std::size_t more);

  NameKey* slots;
  std::size_t lastHome;  // the number of homes less one
  std::size_t count;     // of slots, the homes and those past them
  std::size_t used = 0;
};

}  // namespace idn::cli
