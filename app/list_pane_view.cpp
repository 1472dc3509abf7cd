// The pane on screen: layout of the visible lines, painting, the margin.
#include <QGuiApplication>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextLine>
#include <algorithm>

#include "app/list_pane.h"
#include "app/list_pane_accessible.h"
#include "text/name_text.h"

namespace idn {

namespace {

constexpr int PADDING = 4;  // between the text and the pane's sides
// A line is laid out up to this many units: beyond them the toolkit's layout grows with the
// square of the length, and a hostile line of a megabyte would freeze the window for a minute.
// The line itself stays whole.
constexpr qsizetype SHOWN_UNITS = qsizetype{1} << 16;
// Layouts kept beyond this many are dropped before the next paint: scrolling through a long
// list must not keep a layout of every line it passed.
constexpr std::size_t KEPT_LAYOUTS = 2000;

// Where a name may wrap: after one of the four full stops, or after white space in text.
bool breaksAfter(QChar c) { return IsFullStop(c.unicode()) || c.isSpace(); }

QColor markColor(const QPalette& palette) {
  // Unmistakably red on a light base and on a dark one.
  const bool light = palette.color(QPalette::Base).lightnessF() > 0.5;
  return QColor::fromRgbF(1, 0, 0, light ? 0.18f : 0.35f);
}

}  // namespace

class ListPane::Margin : public QWidget {
 public:
  explicit Margin(ListPane* pane) : QWidget(pane), pane(pane) {}

 protected:
  void paintEvent(QPaintEvent* event) override { pane->paintMargin(event); }

 private:
  ListPane* pane;
};

ListPane::ListPane(QWidget* parent) : QAbstractScrollArea(parent), margin(new Margin(this)) {
  InstallListPaneAccessibility();
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  setInputMethodHints(Qt::ImhMultiLine);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  viewport()->setCursor(Qt::IBeamCursor);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  verticalScrollBar()->setSingleStep(1);
  setViewportMargins(marginWidth(), 0, 0, 0);
}

ListPane::~ListPane() = default;

int ListPane::marginWidth() const {
  int digits = 1;
  for (qsizetype count = lineCount(); count >= 10; count /= 10) ++digits;
  return fontMetrics().horizontalAdvance(u'9') * digits + 2 * fontMetrics().averageCharWidth();
}

void ListPane::changed() {
  layouts.clear();
  verticalX.reset();
  setViewportMargins(marginWidth(), 0, 0, 0);
  updateScrollBars();
  ensureCursorVisible();
  restartBlink();
  viewport()->update();
  margin->update();
  if (hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
  emit textChanged();
}

int ListPane::wrapWidth() const { return std::max(1, viewport()->width() - 2 * PADDING); }

// Each line is laid out on its own and in its own direction, so a right-to-left name reads
// right to left even in a pane of left-to-right ones.
QTextLayout& ListPane::layoutOf(qsizetype line) const {
  const Position cursor = cursorPosition();
  std::unique_ptr<QTextLayout>& layout = layouts[line];
  if (layout) return *layout;
  const QString& whole = model.lineText(line);
  const qsizetype shown = shownUnits(line);
  QList<QTextLayout::FormatRange> formats;
  const QString text = shownText(whole, shown, formats);
  layout = std::make_unique<QTextLayout>(text, font());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAnywhere);
  option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
  layout->setTextOption(option);
  layout->setCacheEnabled(true);
  if (line == cursor.line && !preedit.isEmpty()) {
    layout->setPreeditArea(shownColumn(cursor), preedit);
    QTextCharFormat underlined;
    underlined.setFontUnderline(true);
    formats.append({shownColumn(cursor), static_cast<int>(preedit.size()), underlined});
  }
  layout->setFormats(formats);
  layout->beginLayout();
  qreal y = 0;
  for (QTextLine visual = layout->createLine(); visual.isValid(); visual = layout->createLine()) {
    visual.setLineWidth(wrapWidth());
    if (preedit.isEmpty() || line != cursor.line) breakAfterLabel(visual, text);
    visual.setPosition({0, y});
    y += visual.height();
  }
  layout->endLayout();
  return *layout;
}

// What the pane lays out for a line: its first `shown` units, a note of what is left, and in
// place of each invisible or direction-changing character (a joiner, a mark, an override) a box
// of the same length, greyed by `formats`: a name that holds one must not pass for one that does
// not, and the report escapes them too.
QString ListPane::shownText(const QString& whole, qsizetype shown,
                            QList<QTextLayout::FormatRange>& formats) const {
  QString text = whole.left(shown);
  QTextCharFormat grey;
  grey.setForeground(palette().brush(QPalette::PlaceholderText));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char32_t c = QChar::surrogateToUcs4(text[i], i + 1 < text.size() ? text[i + 1] : QChar());
    const bool pair =
        text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
    const QChar::Category category = QChar::category(pair ? c : text[i].unicode());
    if (category != QChar::Other_Format && category != QChar::Separator_Line &&
        category != QChar::Separator_Paragraph) {
      i += pair ? 1 : 0;
      continue;
    }
    text[i] = u'\u25A1';
    // The low half becomes a selector the box takes as its own, so it stays one character.
    if (pair) text[i + 1] = u'\uFE0E';
    formats.append({static_cast<int>(i), pair ? 2 : 1, grey});
    i += pair ? 1 : 0;
  }
  if (shown < whole.size()) {
    text += QStringLiteral(
                " \u2026 (%1 more characters: too long to show or edit here; it can "
                "be removed whole)")
                .arg(QLocale().toString(whole.size() - shown));
  }
  return text;
}

// A visual row that does not hold the rest of its line ends after its last full stop or white
// space, so a name wraps between labels; only a label wider than the pane breaks inside.
void ListPane::breakAfterLabel(QTextLine& visual, const QString& text) {
  const int start = visual.textStart();
  const int end = start + visual.textLength();
  if (end >= text.size()) return;
  for (int at = end; at > start; --at) {
    if (breaksAfter(text[at - 1])) {
      if (at != end) visual.setNumColumns(at - start);
      return;
    }
  }
}

qsizetype ListPane::shownUnits(qsizetype line) const {
  const QString& text = model.lineText(line);
  if (text.size() <= SHOWN_UNITS) return text.size();
  return text[SHOWN_UNITS - 1].isHighSurrogate() ? SHOWN_UNITS - 1 : SHOWN_UNITS;
}

bool ListPane::isShownWhole(qsizetype line) const {
  return shownUnits(line) == model.lineText(line).size();
}

int ListPane::shownColumn(Position at) const {
  return static_cast<int>(std::min(at.column, shownUnits(at.line)));
}

int ListPane::lineHeight(qsizetype line) const {
  const QTextLayout& layout = layoutOf(line);
  const QTextLine last = layout.lineAt(layout.lineCount() - 1);
  return qCeil(last.y() + last.height());
}

QRect ListPane::cursorRect(Position at) const {
  at = clamp(at);
  const int y = shownTop(at.line);
  const QTextLayout& layout = layoutOf(at.line);
  const QTextLine visual = layout.lineForTextPosition(shownColumn(at));
  if (!visual.isValid())
    return {viewport()->pos() + QPoint(PADDING, y), QSize(1, fontMetrics().height())};
  const int x = qRound(visual.cursorToX(shownColumn(at))) + PADDING;
  return {viewport()->pos() + QPoint(x, y + qRound(visual.y())), QSize(1, qCeil(visual.height()))};
}

ListPane::Position ListPane::positionAtPoint(QPoint point) const {
  qreal y = -top.offset;
  for (qsizetype i = top.line; i < lineCount(); ++i) {
    const QTextLayout& layout = layoutOf(i);
    const qreal height = lineHeight(i);
    if (point.y() < y + height || i + 1 == lineCount()) {
      for (int j = 0; j < layout.lineCount(); ++j) {
        const QTextLine visual = layout.lineAt(j);
        if (point.y() < y + visual.y() + visual.height() || j + 1 == layout.lineCount()) {
          return {i, visual.xToCursor(point.x() - PADDING)};
        }
      }
    }
    y += height;
  }
  return documentEnd();
}

void ListPane::paintEvent(QPaintEvent* event) {
  const Position cursor = cursorPosition();
  const Position anchor = anchorPosition();
  if (layouts.size() > KEPT_LAYOUTS) layouts.clear();
  QPainter painter(viewport());
  const Position start = std::min(cursor, anchor);
  const Position end = std::max(cursor, anchor);
  QTextCharFormat selected;
  selected.setBackground(palette().brush(QPalette::Highlight));
  selected.setForeground(palette().brush(QPalette::HighlightedText));
  const QColor mark = markColor(palette());
  painter.setPen(palette().color(QPalette::Text));
  qreal y = -top.offset;
  for (qsizetype i = top.line; i < lineCount() && y <= event->rect().bottom(); ++i) {
    QTextLayout& layout = layoutOf(i);
    const qreal height = lineHeight(i);
    if (y + height >= event->rect().top()) {
      if (model.isMarked(i)) {
        painter.fillRect(QRectF(0, y, viewport()->width(), height), mark);
      }
      QList<QTextLayout::FormatRange> selections;
      if (start != end && start.line <= i && i <= end.line) {
        const qsizetype from = i == start.line ? start.column : 0;
        const qsizetype to = i == end.line ? end.column : model.lineText(i).size();
        selections.append({static_cast<int>(from), static_cast<int>(to - from), selected});
        if (i < end.line) paintSelectedBreak(painter, layout, y);
      }
      const QPointF at(PADDING, y);
      layout.draw(&painter, at, selections);
      if (i == cursor.line && hasFocus() && cursorShown) {
        layout.drawCursor(&painter, at, shownColumn(cursor) + preeditCursor);
      }
      if (dropCaret && dropCaret->line == i) {
        layout.drawCursor(&painter, at, shownColumn(*dropCaret), 2);
      }
    }
    y += height;
  }
}

// A selected line break shows as the rest of the line's last row, out to the pane's edge on the
// side the line runs to: the right of a left-to-right line, the left of a right-to-left one. So
// a selected empty line shows too.
void ListPane::paintSelectedBreak(QPainter& painter, const QTextLayout& layout, qreal y) const {
  const QTextLine last = layout.lineAt(layout.lineCount() - 1);
  const QRectF text = last.naturalTextRect().translated(PADDING, y);
  const qreal top = y + last.y();
  const qreal height = last.height();
  const bool rightToLeft = layout.textOption().textDirection() == Qt::RightToLeft;
  const QRectF rest = last.textLength() == 0 ? QRectF(0, top, viewport()->width(), height)
                      : rightToLeft
                          ? QRectF(0, top, text.left(), height)
                          : QRectF(text.right(), top, viewport()->width() - text.right(), height);
  painter.fillRect(rest, palette().brush(QPalette::Highlight));
}

// Numbers stand on the first visual line of each line, so a wrapped name reads as one name.
void ListPane::paintMargin(QPaintEvent* event) {
  QPainter painter(margin);
  painter.fillRect(event->rect(), palette().color(QPalette::Window));
  const int right = margin->width() - fontMetrics().averageCharWidth();
  QFont bold = font();
  bold.setBold(true);
  int y = -top.offset;
  for (qsizetype i = top.line; i < lineCount() && y <= event->rect().bottom(); ++i) {
    const bool isMarked = model.isMarked(i);
    painter.setFont(isMarked ? bold : font());
    painter.setPen(isMarked ? QColor(Qt::red) : palette().color(QPalette::PlaceholderText));
    const int first = qCeil(layoutOf(i).lineAt(0).height());
    painter.drawText(0, y, right, first, Qt::AlignRight | Qt::AlignVCenter, QString::number(i + 1));
    y += lineHeight(i);
  }
}

void ListPane::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  const QRect contents = contentsRect();
  margin->setGeometry(contents.left(), contents.top(), marginWidth(), contents.height());
  layouts.clear();
  updateScrollBars();
}

void ListPane::restartBlink() {
  cursorShown = true;
  const int flash = QGuiApplication::styleHints()->cursorFlashTime();
  if (hasFocus() && flash > 0) {
    blink.start(flash / 2, this);
  } else {
    blink.stop();
  }
}

void ListPane::timerEvent(QTimerEvent* event) {
  if (event->timerId() != blink.timerId()) return QAbstractScrollArea::timerEvent(event);
  cursorShown = !cursorShown;
  viewport()->update();
}

void ListPane::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  restartBlink();
  viewport()->update();
}

void ListPane::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  blink.stop();
  viewport()->update();
}

}  // namespace idn
