// The converters of a build without ICU: every name fails, and says why.
#include "core/standard_names.h"

namespace idn {

namespace {

constexpr std::string_view WITHOUT_ICU =
    "this idnlist was built without ICU, which the standards mode needs";

class WithoutIcu final : public NameConverter {
 public:
  NameOutcome convert(std::string_view, std::string&) override {
    return NameOutcome::Failed(std::string(WITHOUT_ICU));
  }
};

}  // namespace

std::unique_ptr<NameConverter> MakeStandardNames(Direction, const NameRules&) {
  return std::make_unique<WithoutIcu>();
}

std::shared_ptr<const WatchList> MakeWatchList(const std::vector<std::u16string>&,
                                               std::size_t& failedAt, std::string& reason) {
  failedAt = 0;
  reason = WITHOUT_ICU;
  return nullptr;
}

std::unique_ptr<NameConverter> MakeLookalikeNames(const NameRules&,
                                                  std::shared_ptr<const WatchList>) {
  return std::make_unique<WithoutIcu>();
}

std::unique_ptr<NameConverter> MakeSafeDisplayNames(const NameRules&) {
  return std::make_unique<WithoutIcu>();
}

}  // namespace idn
