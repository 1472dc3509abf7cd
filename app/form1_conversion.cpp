// What Encode all and Decode all do, and the status line that says what they did.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/form1.h"
#include "app/form1_commands.h"
#include "app/list_pane.h"
#include "app/name_count.h"
#include "platform/threads.h"
#include "text/quoting.h"

namespace idn {

namespace {

const QString CONVERSION_FAILED = QStringLiteral("Could not convert the list");
// A line quoted in a report stops at this many units, and sooner where its characters are
// wide: a runaway line without break points must not make the box wider than the screen.
constexpr std::size_t MAX_QUOTED_UNITS = 200;
constexpr int MAX_QUOTED_CHARACTERS = 60;  // in average character widths
// However wide its characters, or however narrow the average a font claims, the quote keeps
// enough of the line's start to tell which line it is.
constexpr std::size_t MIN_QUOTED_UNITS = 24;
// After skipping failing lines, the summary lists this many of them.
constexpr std::size_t LISTED_FAILURES = 5;

// The lines of `source` that hold a converted name before 1-based line `number`, found as names
// inside text finds them: none failed, since that line failed first.
qsizetype namesInTextBefore(const LineList& source, std::size_t number, Direction direction) {
  qsizetype names = 0;
  for (qsizetype i = 0; i + 1 < static_cast<qsizetype>(number); ++i) {
    names += NamesInTextLine(source.lineText(i), direction);
  }
  return names;
}

QString names(qsizetype count) {
  return QLocale().toString(count) +
         (count == 1 ? QStringLiteral(" name") : QStringLiteral(" names"));
}

// "Line 3", or for a name inside text "Line 3, column 9".
QString where(const LineError& error) {
  const QString line = QStringLiteral("Line %1").arg(error.number);
  return error.column == 0 ? line : line + QStringLiteral(", column %1").arg(error.column);
}

// What a finished conversion did, for the status line.
QString doneVerb(Direction direction) {
  return direction == Direction::Encode ? QStringLiteral("encoded") : QStringLiteral("decoded");
}

// A no-break space: the status line wraps, and must not leave the unit alone on a line.
QString seconds(qint64 milliseconds) {
  return QLocale().toString(static_cast<double>(milliseconds) / 1000, 'f', 2) +
         QStringLiteral("\u00a0s");
}

}  // namespace

void Form1::stopped() {
  lastCommand = QStringLiteral("Stopped; the lists are as they were");
  showCounts();
}

// Converts off the window's thread, on every CPU, so the status line can say how far it has come.
std::optional<PaneConversion> Form1::convertInBackground(const ListPane& source,
                                                         const ListPane& target,
                                                         Direction direction) {
  const QString doing =
      direction == Direction::Encode ? QStringLiteral("Encoding") : QStringLiteral("Decoding");
  // Read here, on the window's thread, before the work leaves it. Every line is tried, so
  // that skipping the failing ones needs no second conversion.
  ListOptions options;
  options.direction = direction;
  options.onError = OnError::KeepGoing;
  options.lines = namesInText() ? LineHolds::Text : LineHolds::OneName;
  options.rules = NameRules{static_cast<Profile>(comboBox1->currentIndex())};
  if (direction == Direction::Decode && checkBox3->isChecked()) options.display = Display::Safe;
  // The lists cannot change meanwhile: the window refuses input until the work is done.
  const LineList& list = source.list();
  const LineList& previous = target.list();
  std::optional<std::optional<PaneConversion>> outcome = busyWith(
      doing, [&](Progress& progress) { return ConvertPane(list, previous, options, progress); });
  if (!outcome) return std::nullopt;
  return std::move(*outcome);
}

bool Form1::namesInText() const { return checkBox2->isChecked(); }

void Form1::convertAll(ListPane* source, ListPane* target, Direction direction) {
  guarded(CONVERSION_FAILED, [&] {
    const QString verb = doneVerb(direction);
    std::optional<PaneConversion> outcome = convertInBackground(*source, *target, direction);
    if (!outcome) return stopped();
    PaneConversion& result = *outcome;
    source->clearMarks();
    const bool inText = namesInText();
    if (result.errors.empty()) {
      // A converted name ends in a line break, and the pane shows the empty line after it.
      if (!inText) result.lines.push_back({});
      target->replaceLines(std::move(result.lines));
      countOf(target).counted(target->list(), inText ? LineHolds::Text : LineHolds::OneName,
                              result.names);
      lastCommand = QStringLiteral("%1 %2 in %3")
                        .arg(names(static_cast<qsizetype>(result.counts.converted)), verb,
                             seconds(result.milliseconds));
      showCounts();
      return;
    }

    // The target changes only once the user has seen the failing line and chosen.
    const LineError& error = result.errors.front();
    source->markLine(error.number);
    source->selectLine(error.number);
    source->setFocus();
    // The progress line must not go on saying "Decoding..." behind the report.
    lastCommand = QStringLiteral("%1 failed").arg(where(error));
    showCounts();
    const AfterFailure choice = dialogs.lineFailed(
        QStringLiteral("%1 could not be converted: %2\n\n%3")
            .arg(where(error), quoted(error.text), QString::fromStdString(error.message)));
    if (choice == AfterFailure::SkipFailingLines) {
      skipFailingLines(source, target, direction, std::move(result));
      return;
    }
    // What stands before the failing line, as if the conversion had stopped there.
    const qsizetype before = inText ? namesInTextBefore(source->list(), error.number, direction)
                                    : static_cast<qsizetype>(result.linesBeforeFailure);
    const std::size_t number = error.number;
    result.lines.resize(result.linesBeforeFailure);
    result.lines.push_back({});
    target->replaceLines(std::move(result.lines));
    lastCommand =
        QStringLiteral("Stopped at line %1; %2 before it %3")
            .arg(QLocale().toString(static_cast<qulonglong>(number)), names(before), verb);
    showCounts();
    if (choice == AfterFailure::Quit) quit();
  });
  // The lines that undo no longer keeps are gone, and so are the conversion's own.
  ReturnFreeMemory();
}

// Keeps what converted, marks every line that did not, and sums them up.
void Form1::skipFailingLines(ListPane* source, ListPane* target, Direction direction,
                             PaneConversion result) {
  const std::vector<LineError>& errors = result.errors;
  // In text a failing name is kept as it was, and the rest of its line converted; a failing
  // line stands unchanged in its place, so that line N of a list without blank lines stands
  // beside line N of the other pane.
  const bool inText = namesInText();
  if (!inText) result.lines.push_back({});
  target->replaceLines(std::move(result.lines));
  countOf(target).counted(target->list(), inText ? LineHolds::Text : LineHolds::OneName,
                          result.names);
  if (inText) {
    for (const LineError& error : errors) target->markLine(error.number);
  }
  for (const LineError& error : errors) source->markLine(error.number);
  source->selectLine(errors.front().number);
  const QString failed =
      errors.size() == 1
          ? (inText ? QStringLiteral("1 name failed") : QStringLiteral("1 line failed"))
          : (inText ? QStringLiteral("%1 names failed") : QStringLiteral("%1 lines failed"))
                .arg(QLocale().toString(static_cast<qulonglong>(errors.size())));
  const qsizetype converted = static_cast<qsizetype>(result.counts.converted);
  lastCommand =
      QStringLiteral("%1; %2 %3 in %4")
          .arg(failed, names(converted), doneVerb(direction), seconds(result.milliseconds));
  showCounts();

  QString summary = QStringLiteral("%1 and %2; %3 converted.\n\n")
                        .arg(failed,
                             errors.size() == 1 ? QStringLiteral("was left as it was")
                                                : QStringLiteral("were left as they were"),
                             names(converted));
  for (std::size_t i = 0; i < std::min(errors.size(), LISTED_FAILURES); ++i) {
    summary +=
        QStringLiteral("%1: %2\n").arg(where(errors[i]), QString::fromStdString(errors[i].message));
  }
  if (errors.size() > LISTED_FAILURES) {
    summary += QStringLiteral("... and %1 more.\n").arg(errors.size() - LISTED_FAILURES);
  }
  summary += QStringLiteral(
      "\nThe failing lines are marked in both lists; F8 and Shift+F8 move between them.");
  dialogs.information(summary, QStringLiteral("Failing lines kept"));
}

QString Form1::quoted(std::u16string_view line) const {
  const QFontMetrics metrics(font());
  const int widest = metrics.averageCharWidth() * MAX_QUOTED_CHARACTERS;
  std::size_t units = MAX_QUOTED_UNITS;
  QString shown = QString::fromStdString(QuoteForMessage(line, units));
  while (metrics.horizontalAdvance(shown) > widest && units > MIN_QUOTED_UNITS) {
    units = std::max(units * 3 / 4, MIN_QUOTED_UNITS);
    shown = QString::fromStdString(QuoteForMessage(line, units));
  }
  return shown;
}

void Form1::showCounts() {
  countTimer.stop();
  const LineHolds holds = namesInText() ? LineHolds::Text : LineHolds::OneName;
  const QString counts =
      QStringLiteral("%1 left, %2 right")
          .arg(names(leftCount.of(textBox1->list(), holds, Direction::Encode)),
               QLocale().toString(rightCount.of(textBox2->list(), holds, Direction::Decode)));
  statusLine->setText(lastCommand.isEmpty() ? counts : counts + u'\n' + lastCommand);
}

}  // namespace idn
