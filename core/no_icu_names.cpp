// The converters of a build without ICU: every name fails, and says why.
#include "core/standard_names.h"

namespace idn {

namespace {

// Says what was asked for, so that a caller that asked for the look-alike check is not told
// about the standards mode.
std::string withoutIcu(std::string_view needs) {
  return "this idnlist was built without ICU, which " + std::string(needs) + " needs";
}

class WithoutIcu final : public NameConverter {
 public:
  explicit WithoutIcu(std::string_view needs) : reason(withoutIcu(needs)) {}
  NameOutcome convert(std::string_view, std::string&) override {
    return NameOutcome::Failed(reason);
  }

 private:
  std::string reason;
};

}  // namespace

std::unique_ptr<NameConverter> MakeStandardNames(Direction, const NameRules&) {
  return std::make_unique<WithoutIcu>("the standards mode");
}

std::shared_ptr<const WatchList> MakeWatchList(const std::vector<std::u16string>&,
                                               std::size_t& failedAt, std::string& reason) {
  failedAt = 0;
  reason = withoutIcu("a watch list");
  return nullptr;
}

std::unique_ptr<NameConverter> MakeLookalikeNames(const NameRules&,
                                                  std::shared_ptr<const WatchList>) {
  return std::make_unique<WithoutIcu>("check");
}

std::unique_ptr<NameConverter> MakeSafeDisplayNames(const NameRules&) {
  return std::make_unique<WithoutIcu>("safe display");
}

}  // namespace idn
