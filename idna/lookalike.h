#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "idna/name_rules.h"

namespace idn {

struct LookalikeReport {
  std::u16string unicode;  // the name as a reader sees it
  std::u16string ace;      // the name as the DNS sees it
  // "label 1 mixes Latin and Cyrillic", ...; none if clean. They may quote what a reader sees
  // of the name, so a message shows them through the one quoting function.
  std::vector<std::u16string> findings;
  // The characters the findings name that show as nothing or as a gap: a message shows them
  // escaped in the name.
  std::u32string hidden;
  // Where each label ends in both forms (the next starts one past it), and whether a finding is
  // about it. Ends, not copies: a name of millions of short labels must not take ten times more.
  struct LabelForms {
    std::uint32_t unicodeEnd, aceEnd;
    bool flagged;
  };
  std::vector<LabelForms> labels;
};

// Looks for what makes a name pass for another: scripts mixed in one label that a reader would
// not expect together, a label of look-alikes of ASCII letters and digits in a script its
// top-level label does not lead one to expect, a top-level label that reads as an ASCII one in
// another script, invisible characters (a joiner where the joiner rule lets it stand is none),
// control characters and white space, mixed digit systems, a combining mark the character
// before it hides, letters outside Unicode's recommended identifier set, full stops of another
// kind inside a label, and labels that are not the canonical form of what they show (an ACE
// label for plain ASCII, in the old 16-bit form, or of text that is not normalised). Takes
// Unicode or ACE form. Throws PunycodeError or Uts46Error when the name cannot be read at all.
LookalikeReport CheckLookalikes(std::u16string_view name, const NameRules& rules);

// A name as it is safe to show, as browsers show names: each label decoded unless a look-alike
// finding is about it, which then stays in ACE form; and the findings that say why.
struct SafeDisplay {
  std::u16string shown;
  std::vector<std::u16string> findings;
  std::u32string hidden;
};

// Throws as CheckLookalikes does.
SafeDisplay DisplaySafely(std::u16string_view name, const NameRules& rules);

// True if the UTF-8 `name` holds only ASCII letters, digits, hyphens, underscores and full stops,
// and no label in ACE form: under plain rules such a name passes for no other, and need not be
// read into UTF-16 to know it.
bool IsPlainAsciiName(std::string_view name);

}  // namespace idn
