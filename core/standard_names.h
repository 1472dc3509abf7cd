#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/list_options.h"
#include "core/name_converter.h"

namespace idn {

// The converters that stand on ICU (idna/): the standards mode and the look-alike check. A build
// without ICU has converters that fail every name with a reason that says so.

// `rules` are a standard profile's.
std::unique_ptr<NameConverter> MakeStandardNames(Direction direction, const NameRules& rules);

// Passes a clean name on as it stands; flags a name that could pass for another, with the
// findings; fails a name that cannot be read at all.
std::unique_ptr<NameConverter> MakeLookalikeNames(const NameRules& rules,
                                                  std::shared_ptr<const WatchList> watch);

// The watch list of `names` (either form, one a line); or null, with `failedAt` (an index into
// `names`) and `reason` saying which name cannot be read and why.
std::shared_ptr<const WatchList> MakeWatchList(const std::vector<std::u16string>& names,
                                               std::size_t& failedAt, std::string& reason);

// Decodes each label that is safe to show and keeps the others in ACE form: converted, with the
// findings that kept a label in ACE form.
std::unique_ptr<NameConverter> MakeSafeDisplayNames(const NameRules& rules);

}  // namespace idn
