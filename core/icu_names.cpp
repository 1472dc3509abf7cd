#include <string>
#include <utility>

#include "codec/punycode.h"
#include "core/standard_names.h"
#include "idna/lookalike.h"
#include "idna/uts46.h"
#include "idna/watch_list.h"
#include "text/utf8.h"

namespace idn {

namespace {

// The reasons the name fails, empty if it converts: a list may hold many that fail, and an
// exception for each would cost more than the conversion.
std::string standard(Direction direction, const NameRules& rules, std::string_view name,
                     std::string& out) {
  return direction == Direction::Encode ? Uts46::ReasonsToAscii(name, out, rules)
                                        : Uts46::ReasonsToUnicode(name, out, rules);
}

class StandardNames final : public NameConverter {
 public:
  StandardNames(Direction direction, const NameRules& rules) : direction(direction), rules(rules) {}

  NameOutcome convert(std::string_view name, std::string& out) override {
    // The list core leaves checking a UTF-8 file's bytes to the converter, and Uts46 checks
    // them as it reads them.
    std::string reasons = standard(direction, rules, name, out);
    return reasons.empty() ? NameOutcome::Converted() : NameOutcome::Failed(std::move(reasons));
  }

 private:
  Direction direction;
  NameRules rules;
};

// Runs `check` on a name that is not plain ASCII under plain rules, and that reads as UTF-8 and
// as a name; a plain one is written as it stands.
template <typename Check>
NameOutcome readAndCheck(const NameRules& rules, std::string_view name, std::string& out,
                         std::u16string& wide, Check check) {
  if (!rules.standard() && IsPlainAsciiName(name)) {
    out.append(name);
    return NameOutcome::Converted();
  }
  wide.clear();
  if (AppendUtf16FromUtf8(name, wide, Utf8Input::Whole).invalid) {
    return NameOutcome::Failed("not UTF-8");
  }
  try {
    return check(wide);
  } catch (const PunycodeError& error) {
    return NameOutcome::Failed(error.what());
  } catch (const Uts46Error& error) {
    return NameOutcome::Failed(error.what());
  }
}

void appendFindings(const std::vector<std::u16string>& findings, NameOutcome& outcome) {
  for (const std::u16string& finding : findings) {
    AppendUtf8FromUtf16(finding, outcome.findings.emplace_back());
  }
}

class LookalikeNames final : public NameConverter {
 public:
  LookalikeNames(const NameRules& rules, std::shared_ptr<const WatchList> watch)
      : rules(rules), watch(std::move(watch)) {}

  NameOutcome convert(std::string_view name, std::string& out) override {
    // A plain name passes for no other, unless it reads as a watched one.
    if (watch && !rules.standard() && IsPlainAsciiName(name)) {
      wide.assign(name.begin(), name.end());
      const std::u16string* imitated = watch->imitated(wide);
      if (!imitated) {
        out.append(name);
        return NameOutcome::Converted();
      }
      NameOutcome flagged;
      flagged.status = NameOutcome::Status::Flagged;
      flagged.unicode = flagged.ace = name;
      readsAs(*imitated, flagged);
      return flagged;
    }
    return readAndCheck(rules, name, out, wide, [&](std::u16string_view text) {
      LookalikeReport report = CheckLookalikes(text, rules);
      const std::u16string* imitated = watch ? watch->imitated(report.unicode) : nullptr;
      if (report.findings.empty() && !imitated) {
        out.append(name);
        return NameOutcome::Converted();
      }
      NameOutcome flagged;
      flagged.status = NameOutcome::Status::Flagged;
      AppendUtf8FromUtf16(report.unicode, flagged.unicode);
      AppendUtf8FromUtf16(report.ace, flagged.ace);
      flagged.hidden = std::move(report.hidden);
      appendFindings(report.findings, flagged);
      if (imitated) readsAs(*imitated, flagged);
      return flagged;
    });
  }

 private:
  static void readsAs(const std::u16string& watched, NameOutcome& flagged) {
    std::string& finding = flagged.findings.emplace_back("reads as the watched name ");
    AppendUtf8FromUtf16(watched, finding);
  }

  NameRules rules;
  std::shared_ptr<const WatchList> watch;
  std::u16string wide;
};

// Decodes each label it is safe to show; the findings that keep one in ACE form come along.
class SafeDisplayNames final : public NameConverter {
 public:
  explicit SafeDisplayNames(const NameRules& rules) : rules(rules) {}

  NameOutcome convert(std::string_view name, std::string& out) override {
    return readAndCheck(rules, name, out, wide, [&](std::u16string_view text) {
      SafeDisplay display = DisplaySafely(text, rules);
      AppendUtf8FromUtf16(display.shown, out);
      NameOutcome shown = NameOutcome::Converted();
      appendFindings(display.findings, shown);
      shown.hidden = std::move(display.hidden);
      return shown;
    });
  }

 private:
  NameRules rules;
  std::u16string wide;
};

}  // namespace

std::unique_ptr<NameConverter> MakeStandardNames(Direction direction, const NameRules& rules) {
  return std::make_unique<StandardNames>(direction, rules);
}

std::unique_ptr<NameConverter> MakeSafeDisplayNames(const NameRules& rules) {
  return std::make_unique<SafeDisplayNames>(rules);
}

std::shared_ptr<const WatchList> MakeWatchList(const std::vector<std::u16string>& names,
                                               std::size_t& failedAt, std::string& reason) {
  auto list = std::make_shared<WatchList>();
  list->reserve(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    try {
      list->add(names[i]);
    } catch (const PunycodeError& error) {
      failedAt = i;
      reason = error.what();
      return nullptr;
    }
  }
  return list;
}

std::unique_ptr<NameConverter> MakeLookalikeNames(const NameRules& rules,
                                                  std::shared_ptr<const WatchList> watch) {
  return std::make_unique<LookalikeNames>(rules, std::move(watch));
}

}  // namespace idn
