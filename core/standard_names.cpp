/*
 * Converts names by UTS #46 where IDN_ICU is defined; otherwise every conversion fails with a
 * reason. UTF-8 names come through StandardNames, UTF-16 ones through ConvertStandardName, and
 * both end in `standard`, which turns a Uts46Error into false and its message.
 */
#include "core/standard_names.h"

#include "text/utf8.h"

#ifdef IDN_ICU
#include "idna/uts46.h"
#endif

namespace idn {

namespace {

#ifdef IDN_ICU

template <typename Text>
bool standard(Direction direction, std::basic_string_view<typename Text::value_type> name,
              Text& out, std::string& reason) {
  try {
    if (direction == Direction::Encode) {
      Uts46::ToAscii(name, out);
    } else {
      Uts46::ToUnicode(name, out);
    }
    return true;
  } catch (const Uts46Error& error) {
    reason = error.what();
    return false;
  }
}

#else

// Takes the same arguments as the ICU form, so its callers are the same in both builds; `out` is
// left untouched.
template <typename Text>
bool standard(Direction, std::basic_string_view<typename Text::value_type>, Text&,
              std::string& reason) {
  reason = "this idnlist was built without ICU, which the standards mode needs";
  return false;
}

#endif

class StandardNames final : public NameConverter {
 public:
  explicit StandardNames(Direction direction) : direction(direction) {}

  bool convert(std::string_view name, std::string& out, std::string& reason) override {
    // The list core leaves checking a UTF-8 file's bytes to the converter.
    if (CheckUtf8(name, Utf8Input::Whole).invalid) {
      reason = "not UTF-8";
      return false;
    }
    return standard<std::string>(direction, name, out, reason);
  }

 private:
  Direction direction;
};

}  // namespace

// The result is dropped, so a failure shows only in `reason`. Success leaves `reason` as it was:
// pass it empty to tell the two apart.
void ConvertStandardName(Direction direction, std::u16string_view name, std::u16string& out,
                         std::string& reason) {
  standard<std::u16string>(direction, name, out, reason);
}

std::unique_ptr<NameConverter> MakeStandardNames(Direction direction) {
  return std::make_unique<StandardNames>(direction);
}

}  // namespace idn
