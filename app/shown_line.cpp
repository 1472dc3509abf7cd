#include "app/shown_line.h"

#include <QLocale>
#include <QTextOption>
#include <algorithm>
#include <cmath>

#include "text/name_text.h"

namespace idn {

namespace {

constexpr char16_t FIRST_STRONG_ISOLATE = u'\u2068';
constexpr char16_t POP_DIRECTIONAL_ISOLATE = u'\u2069';
constexpr char16_t LEFT_TO_RIGHT_MARK = u'\u200E';
constexpr char16_t RIGHT_TO_LEFT_MARK = u'\u200F';
// An isolate, a mark of the label's direction at each end of the label, the isolate's end.
constexpr int MARKS_PER_LABEL = 4;

// Where a name may wrap, and where its labels end: after one of the four full stops, or after
// white space in text.
bool breaksAfter(QChar c) { return IsFullStop(c.unicode()) || c.isSpace(); }

bool holdsRightToLeft(QStringView text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i].unicode() < 0x0590) continue;  // nothing below Hebrew runs right to left
    char32_t c = text[i].unicode();
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(text[i], text[i + 1]);
      ++i;
    }
    const QChar::Direction direction = QChar::direction(c);
    if (direction == QChar::DirR || direction == QChar::DirAL) return true;
  }
  return false;
}

// A row that does not hold the rest of its line ends after its last full stop or white space,
// so a name wraps between labels; only a label wider than the pane breaks inside.
void breakAfterLabel(QTextLine& row, const QString& text) {
  const int start = row.textStart();
  const int end = start + row.textLength();
  if (end >= text.size()) return;
  for (int at = end; at > start; --at) {
    if (breaksAfter(text[at - 1])) {
      if (at != end) row.setNumColumns(at - start);
      return;
    }
  }
}

}  // namespace

ShownLine::ShownLine(const QString& whole, qsizetype shown, const Look& look,
                     const Preedit* preedit)
    : shown(shown) {
  QList<QTextLayout::FormatRange> formats;
  const QString text = drawnText(whole, formats, look.grey);
  textLayout.setText(text);
  textLayout.setFont(look.font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAnywhere);
  option.setTextDirection(Qt::LeftToRight);
  textLayout.setTextOption(option);
  textLayout.setCacheEnabled(true);
  if (preedit) {
    textLayout.setPreeditArea(drawn(preedit->column), preedit->text);
    QTextCharFormat underlined;
    underlined.setFontUnderline(true);
    formats.append({drawn(preedit->column), static_cast<int>(preedit->text.size()), underlined});
  }
  textLayout.setFormats(formats);
  textLayout.beginLayout();
  qreal y = 0;
  for (QTextLine row = textLayout.createLine(); row.isValid(); row = textLayout.createLine()) {
    row.setLineWidth(look.width);
    if (!preedit) breakAfterLabel(row, text);
    row.setPosition({0, y});
    y += row.height();
  }
  textLayout.endLayout();
}

// In place of each invisible or direction-changing character (a joiner, a mark, an override) a
// box of the same length, greyed by `formats`: a name that holds one must not pass for one that
// does not, and the report escapes them too. Boxed, none of the line's own characters can reach
// past the isolates around its labels.
QString ShownLine::drawnText(const QString& whole, QList<QTextLayout::FormatRange>& formats,
                             const QBrush& grey) {
  QString text = whole.left(shown);
  QTextCharFormat greyed;
  greyed.setForeground(grey);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const bool pair =
        text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
    const char32_t c = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
    const QChar::Category category = QChar::category(c);
    if (category != QChar::Other_Format && category != QChar::Separator_Line &&
        category != QChar::Separator_Paragraph) {
      i += pair ? 1 : 0;
      continue;
    }
    text[i] = u'\u25A1';
    // The low half becomes a selector the box takes as its own, so it stays one character.
    if (pair) text[i + 1] = u'\uFE0E';
    formats.append({static_cast<int>(i), pair ? 2 : 1, greyed});
    i += pair ? 1 : 0;
  }
  if (holdsRightToLeft(text)) {
    isolateLabels(text);
    for (QTextLayout::FormatRange& range : formats) range.start = drawn(range.start);
  }
  if (shown < whole.size()) {
    text += QStringLiteral(
                " \u2026 (%1 more characters: too long to show or edit here; it can "
                "be removed whole)")
                .arg(QLocale().toString(whole.size() - shown));
  }
  return text;
}

// Each label between full stops (or white space) stands in an isolate of its own direction; the
// marks of that direction inside the isolate keep the label's ends where its direction puts
// them, so a cursor there shows where typed text lands.
void ShownLine::isolateLabels(QString& text) {
  QString isolated;
  isolated.reserve(text.size() + MARKS_PER_LABEL * 8);
  qsizetype start = 0;
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !breaksAfter(text[i])) continue;
    const QStringView label = QStringView(text).mid(start, i - start);
    const QChar direction = label.isRightToLeft() ? RIGHT_TO_LEFT_MARK : LEFT_TO_RIGHT_MARK;
    labelStarts.push_back(start);
    marks.push_back(static_cast<int>(isolated.size()));
    isolated += FIRST_STRONG_ISOLATE;
    marks.push_back(static_cast<int>(isolated.size()));
    isolated += direction;
    isolated += label;
    marks.push_back(static_cast<int>(isolated.size()));
    isolated += direction;
    marks.push_back(static_cast<int>(isolated.size()));
    isolated += POP_DIRECTIONAL_ISOLATE;
    if (i < text.size()) isolated += text[i];
    start = i + 1;
  }
  text = isolated;
}

int ShownLine::height() const {
  const QTextLine last = textLayout.lineAt(textLayout.lineCount() - 1);
  return static_cast<int>(std::ceil(last.y() + last.height()));
}

// A column at a label's edge stands inside the label's isolate, where text typed there goes.
int ShownLine::drawn(qsizetype column) const {
  column = std::clamp<qsizetype>(column, 0, shown);
  if (labelStarts.empty()) return static_cast<int>(column);
  const auto label =
      std::upper_bound(labelStarts.begin(), labelStarts.end(), column) - labelStarts.begin() - 1;
  return static_cast<int>(column + MARKS_PER_LABEL * label + 2);
}

qsizetype ShownLine::column(int drawn) const {
  return drawn - (std::lower_bound(marks.begin(), marks.end(), drawn) - marks.begin());
}

// Whether a drawn position is the one its column is drawn at: beside an isolate's edge stand
// positions that belong to no column of their own.
bool ShownLine::isCanonical(int at) const {
  return marks.empty() || column(at) > shown || drawn(column(at)) == at;
}

qreal ShownLine::x(qsizetype column) const {
  const QTextLine row = rowOf(column);
  return row.isValid() ? row.cursorToX(drawn(column)) : 0;
}

qsizetype ShownLine::visualStep(qsizetype column, bool left) const {
  int at = drawn(column);
  for (;;) {
    const int next = left ? textLayout.leftCursorPosition(at) : textLayout.rightCursorPosition(at);
    if (next == at) return column;
    at = next;
    if (isCanonical(at)) return this->column(at);
  }
}

qsizetype ShownLine::logicalStep(qsizetype column, bool forward,
                                 QTextLayout::CursorMode mode) const {
  int at = drawn(column);
  for (;;) {
    const int next = forward ? textLayout.nextCursorPosition(at, mode)
                             : textLayout.previousCursorPosition(at, mode);
    if (next == at) return column;
    at = next;
    if (this->column(at) != column) return this->column(at);
  }
}

qsizetype ShownLine::columnAt(const QTextLine& row, qreal x) const {
  const int at = row.xToCursor(x);
  if (marks.empty() || column(at) > shown) return column(at);
  // Beside an isolate the toolkit's nearest position may belong to no column; the nearest
  // column is the one whose cursor stands nearest.
  const int rowEnd = row.textStart() + row.textLength();
  qsizetype best = column(at);
  qreal bestDistance = -1;
  for (qsizetype c = column(row.textStart()); c <= std::min(column(rowEnd), shown); ++c) {
    const int place = drawn(c);
    if (place < row.textStart() || place > rowEnd || !textLayout.isValidCursorPosition(place))
      continue;
    const qreal distance = std::abs(row.cursorToX(place) - x);
    if (bestDistance < 0 || distance < bestDistance) {
      best = c;
      bestDistance = distance;
    }
  }
  return best;
}

std::pair<qsizetype, qsizetype> ShownLine::wordAt(qsizetype column) const {
  const int at = drawn(column);
  const int from = textLayout.previousCursorPosition(
      std::min<int>(at + 1, static_cast<int>(textLayout.text().size())), QTextLayout::SkipWords);
  const int to = textLayout.nextCursorPosition(from, QTextLayout::SkipWords);
  return {this->column(from), std::max(this->column(to), std::min(column, shown))};
}

}  // namespace idn
