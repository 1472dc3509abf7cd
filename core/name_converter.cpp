/*
 * Picks a list's name converter from its options: the first test that holds decides, so a
 * look-alike check ignores direction and display.
 */
#include "core/name_converter.h"

#include "core/punycode_names.h"
#include "core/standard_names.h"

namespace idn {

std::unique_ptr<NameConverter> MakeNameConverter(const ListOptions& options) {
  if (options.work == Work::CheckLookalikes) {
    return MakeLookalikeNames(options.rules, options.watch);
  }
  // Safe display matters only when decoding; Encode with Display::Safe falls through to the
  // converters below.
  if (options.direction == Direction::Decode && options.display == Display::Safe) {
    return MakeSafeDisplayNames(options.rules);
  }
  if (options.rules.standard()) return MakeStandardNames(options.direction, options.rules);
  return std::make_unique<PunycodeNames>(options.direction);
}

}  // namespace idn
