// ToASCII label by label, with what ICU and the codec made of each label kept. A list repeats
// its labels (top-level labels, common words), and ICU takes about a microsecond for each that
// holds more than plain letters: nearly half of those in a typical list it need not see again.
// Decoding gains nothing so: ICU checks a decoded ACE label in less time than it maps a Unicode
// one, and a call for each label costs more than one for the whole name.
//
// The processing is the same label by label as for the whole name as long as no label is
// right-to-left: only then does the bidi rule look at the labels together. Mapping and
// normalisation never join characters across a full stop.
#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "codec/punycode.h"
#include "idna/code_points.h"
#include "idna/uts46_reasons.h"

namespace idn::uts46 {

namespace {

// Room for the common labels of a list, made once a thread: the workers share one allocator, and
// an allocation for each label kept would have them wait on it.
constexpr std::size_t KEPT_LABELS = 8192;  // a power of two
constexpr std::size_t KEPT_UNITS = 40;     // longer labels are rarer, and are not kept

// One label's ACE form, where the hash of the label puts it; a later label may take its place.
struct Kept {
  std::uint8_t labelUnits = 0;  // 0 for none
  std::uint8_t aceUnits = 0;
  std::array<char16_t, KEPT_UNITS> label;
  std::array<char16_t, MAX_LABEL_BYTES> ace;
};

// The room of this thread, made all at once the first time: a page first touched in the middle
// of the work would stop the other threads at the kernel.
Kept* kept() {
  thread_local const std::unique_ptr<Kept[]> room(new Kept[KEPT_LABELS]);
  return room.get();
}

// The ACE form of a valid label that is not right-to-left, kept on this thread; empty if the
// label breaks a rule, or is right-to-left, or its ACE form is too long.
std::u16string_view aceOf(std::u16string_view label) {
  Kept& slot = kept()[std::hash<std::u16string_view>{}(label) & (KEPT_LABELS - 1)];
  if (slot.labelUnits == label.size() &&
      std::u16string_view(slot.label.data(), slot.labelUnits) == label) {
    return {slot.ace.data(), slot.aceUnits};
  }
  thread_local std::u16string unicode, ace;
  unicode.clear();
  static const Processing LOOKUP = ProcessingFor(NameRules::Uts46);
  if (ProcessLabel(LOOKUP, Operation::ToUnicode, label, unicode) != 0 || IsBidiLabel(unicode)) {
    return {};
  }
  ace.clear();
  try {
    AppendAceLabel(unicode, ace);
  } catch (const PunycodeError&) {
    return {};  // too long for the codec: ICU says what is wrong with it
  }
  if (ace.size() > MAX_LABEL_BYTES) return {};
  if (label.size() <= KEPT_UNITS) {
    slot.labelUnits = static_cast<std::uint8_t>(label.size());
    std::copy(label.begin(), label.end(), slot.label.begin());
    slot.aceUnits = static_cast<std::uint8_t>(ace.size());
    std::copy(ace.begin(), ace.end(), slot.ace.begin());
  }
  return ace;
}

}  // namespace

bool EncodeLabelByLabel(std::u16string_view name, std::u16string& out) {
  const std::size_t start = out.size();
  const auto refuse = [&] {
    out.resize(start);
    return false;
  };
  for (std::size_t begin = 0; begin <= name.size();) {
    if (begin > 0) out.push_back(u'.');
    const std::u16string_view label = NextLabel(name, begin);
    // An empty label, a final dot's among them, is for ICU to judge.
    if (label.empty()) return refuse();
    if (IsPlainLabel(label, Operation::ToAscii)) {
      out.append(label);
      continue;
    }
    const std::u16string_view ace = aceOf(label);
    if (ace.empty()) return refuse();
    out.append(ace);
  }
  return out.size() - start <= MAX_NAME_BYTES || refuse();
}

}  // namespace idn::uts46
