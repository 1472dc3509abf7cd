// The pane on screen: layout of the visible lines, painting, the margin, the blinking cursor.
#include "app/list_pane_view.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextLine>
#include <algorithm>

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

// The colour is translucent and laid under the text; a dark base needs the stronger alpha for the
// red to show.
QColor markColor(const QPalette& palette) {
  // Unmistakably red on a light base and on a dark one.
  const bool light = palette.color(QPalette::Base).lightnessF() > 0.5;
  return QColor::fromRgbF(1, 0, 0, light ? 0.18f : 0.35f);
}

}  // namespace

// The strip of line numbers is a widget of its own beside the viewport. It leaves the painting to
// the pane, which has the scroll place and the line heights the numbers must follow.
class PaneView::Margin : public QWidget {
 public:
  explicit Margin(PaneView* pane) : QWidget(pane), pane(pane) {}

 protected:
  void paintEvent(QPaintEvent* event) override { pane->paintMargin(event); }

 private:
  PaneView* pane;
};

PaneView::PaneView(QWidget* parent) : QAbstractScrollArea(parent), margin(new Margin(this)) {
  viewport()->setCursor(Qt::IBeamCursor);
  // Lines wrap at the viewport's width, so there is nothing to scroll sideways to.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  verticalScrollBar()->setSingleStep(1);
  setViewportMargins(marginWidth(), 0, 0, 0);
}

PaneView::~PaneView() = default;

// Wide enough for the highest line number: 1234 lines give 4 digits, plus two average characters
// of space.
int PaneView::marginWidth() const {
  int digits = 1;
  for (qsizetype count = lineCount(); count >= 10; count /= 10) ++digits;
  return fontMetrics().horizontalAdvance(u'9') * digits + 2 * fontMetrics().averageCharWidth();
}

void PaneView::refresh() {
  // The order matters: the margin sets the wrap width, and `scroll.update` measures lines through
  // `shownLine`. Old layouts must be gone and the margin set before it runs, and the cursor can be
  // scrolled to only after it.
  layouts.clear();
  setViewportMargins(marginWidth(), 0, 0, 0);
  scroll.update();
  ensureCursorVisible();
  restartBlink();
  viewport()->update();
  margin->update();
}

void PaneView::updateAll() {
  // The margin is a separate widget, so both need a repaint or the numbers would stand beside the
  // wrong lines.
  viewport()->update();
  margin->update();
}

bool PaneView::event(QEvent* event) {
  if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange) {
    // Cached layouts hold the old font, and the digits' width may have changed with it.
    layouts.clear();
    setViewportMargins(marginWidth(), 0, 0, 0);
    scroll.update();
    viewport()->update();
  }
  return QAbstractScrollArea::event(event);
}

// At least 1, so a pane narrower than its padding still gives a positive width to lay out and
// divide by.
int PaneView::wrapWidth() const { return std::max(1, viewport()->width() - 2 * PADDING); }

const ShownLine& PaneView::shownLine(qsizetype line) const {
  // Lays a line out on first use and keeps it. The result is held by pointer, so a returned
  // reference survives the layout of other lines, but not the clearing of `layouts`.
  std::unique_ptr<ShownLine>& shown = layouts[line];
  if (shown) return *shown;
  const Position cursor = cursorPosition();
  const ShownLine::Preedit composing{cursor.column, preedit};
  // The composition is shown in the cursor's line alone; other lines are laid out without one.
  const bool isComposing = line == cursor.line && !preedit.isEmpty();
  shown = std::make_unique<ShownLine>(
      model.lineText(line), shownUnits(line),
      ShownLine::Look{font(), palette().brush(QPalette::PlaceholderText), wrapWidth()},
      isComposing ? &composing : nullptr);
  return *shown;
}

qsizetype PaneView::shownUnits(qsizetype line) const {
  const QString& text = model.lineText(line);
  if (text.size() <= SHOWN_UNITS) return text.size();
  // A cut must not split a surrogate pair: a line of 70000 units shows 65536, or 65535 if the last
  // of those would be the first half of a pair.
  return text[SHOWN_UNITS - 1].isHighSurrogate() ? SHOWN_UNITS - 1 : SHOWN_UNITS;
}

bool PaneView::isShownWhole(qsizetype line) const {
  return shownUnits(line) == model.lineText(line).size();
}

// The result is in the pane's coordinates, not the viewport's, hence the added
// `viewport()->pos()`.
QRect PaneView::cursorRect(Position at) const {
  at = model.clamp(at);
  const int y = scroll.shownTop(at.line);
  const ShownLine& shown = shownLine(at.line);
  const QTextLine visual = shown.rowOf(at.column);
  // Without a valid row for the column, a cursor of the font's height at the line's top stands in.
  if (!visual.isValid())
    return {viewport()->pos() + QPoint(PADDING, y), QSize(1, fontMetrics().height())};
  const int x = qRound(shown.x(at.column)) + PADDING;
  return {viewport()->pos() + QPoint(x, y + qRound(visual.y())), QSize(1, qCeil(visual.height()))};
}

PaneView::Position PaneView::positionAtPoint(QPoint point) const {
  qreal y = -scroll.top().offset;
  for (qsizetype i = scroll.top().line; i < lineCount(); ++i) {
    const ShownLine& shown = shownLine(i);
    const QTextLayout& layout = shown.layout();
    const qreal height = shown.height();
    // The last line takes points below the text as well, and the last row of a line does the same
    // within it, so a click under the text still finds a column.
    if (point.y() < y + height || i + 1 == lineCount()) {
      for (int j = 0; j < layout.lineCount(); ++j) {
        const QTextLine visual = layout.lineAt(j);
        if (point.y() < y + visual.y() + visual.height() || j + 1 == layout.lineCount()) {
          return {i, shown.columnAt(visual, point.x() - PADDING)};
        }
      }
    }
    y += height;
  }
  return documentEnd();
}

void PaneView::paintEvent(QPaintEvent* event) {
  const Position cursor = cursorPosition();
  const Position anchor = anchorPosition();
  // Done before the loop takes references into the cache; the lines in view are laid out again as
  // they are reached.
  if (layouts.size() > KEPT_LAYOUTS) layouts.clear();
  QPainter painter(viewport());
  const Position start = std::min(cursor, anchor);
  const Position end = std::max(cursor, anchor);
  QTextCharFormat selected;
  selected.setBackground(palette().brush(QPalette::Highlight));
  selected.setForeground(palette().brush(QPalette::HighlightedText));
  const QColor mark = markColor(palette());
  painter.setPen(palette().color(QPalette::Text));
  qreal y = -scroll.top().offset;
  for (qsizetype i = scroll.top().line; i < lineCount() && y <= event->rect().bottom(); ++i) {
    const ShownLine& shown = shownLine(i);
    const QTextLayout& layout = shown.layout();
    const qreal height = shown.height();
    // A line above the area to repaint is not drawn, but its height still counts towards `y`.
    if (y + height >= event->rect().top()) {
      if (model.isMarked(i)) {
        painter.fillRect(QRectF(0, y, viewport()->width(), height), mark);
      }
      QList<QTextLayout::FormatRange> selections;
      if (start != end && start.line <= i && i <= end.line) {
        const qsizetype from = i == start.line ? start.column : 0;
        const qsizetype to = i == end.line ? end.column : model.lineText(i).size();
        // A selection into the hidden part of a line takes the note of it too.
        const int drawnTo =
            to > shownUnits(i) ? static_cast<int>(layout.text().size()) : shown.drawn(to);
        // The layout's positions can differ from the line's columns, as when it has a composition
        // in it, so `drawn` converts them.
        selections.append({shown.drawn(from), drawnTo - shown.drawn(from), selected});
        if (i < end.line) paintSelectedBreak(painter, layout, y);
      }
      const QPointF at(PADDING, y);
      layout.draw(&painter, at, selections);
      if (i == cursor.line && hasFocus() && cursorShown) {
        // During composition the cursor stands inside the composed text, `preeditCursor` units
        // into it.
        layout.drawCursor(&painter, at, shown.drawn(cursor.column) + preeditCursor);
      }
      // Drawn without regard to focus, as the drag may come from another window; the greater width
      // tells it from the text cursor.
      if (dropCaret && dropCaret->line == i) {
        layout.drawCursor(&painter, at, shown.drawn(dropCaret->column), 2);
      }
    }
    y += height;
  }
}

// A selected line break shows as the rest of the line's last row, out to the pane's right edge,
// where every line runs to; so a selected empty line shows too.
void PaneView::paintSelectedBreak(QPainter& painter, const QTextLayout& layout, qreal y) const {
  const QTextLine last = layout.lineAt(layout.lineCount() - 1);
  const QRectF text = last.naturalTextRect().translated(PADDING, y);
  const qreal top = y + last.y();
  const qreal height = last.height();
  // An empty last row has no text to start after, so the fill covers the pane's whole width,
  // padding included.
  const QRectF rest = last.textLength() == 0
                          ? QRectF(0, top, viewport()->width(), height)
                          : QRectF(text.right(), top, viewport()->width() - text.right(), height);
  painter.fillRect(rest, palette().brush(QPalette::Highlight));
}

// Numbers stand on the first visual line of each line, so a wrapped name reads as one name.
void PaneView::paintMargin(QPaintEvent* event) {
  QPainter painter(margin);
  painter.fillRect(event->rect(), palette().color(QPalette::Window));
  const int right = margin->width() - fontMetrics().averageCharWidth();
  QFont bold = font();
  bold.setBold(true);
  // Starts at the same offset and adds the same line heights as `paintEvent`, which keeps numbers
  // and lines level.
  int y = -scroll.top().offset;
  for (qsizetype i = scroll.top().line; i < lineCount() && y <= event->rect().bottom(); ++i) {
    const bool isMarked = model.isMarked(i);
    painter.setFont(isMarked ? bold : font());
    painter.setPen(isMarked ? QColor(Qt::red) : palette().color(QPalette::PlaceholderText));
    const int first = qCeil(shownLine(i).layout().lineAt(0).height());
    painter.drawText(0, y, right, first, Qt::AlignRight | Qt::AlignVCenter, QString::number(i + 1));
    y += lineHeight(i);
  }
}

// Qt calls this when the scroll bar's value changes. The distances are not needed, as the place
// comes from the bar's value or from the one already set.
void PaneView::scrollContentsBy(int, int) { scroll.barMoved(); }

void PaneView::wheelEvent(QWheelEvent* event) { scroll.wheel(event); }

void PaneView::ensureCursorVisible() {
  const Position cursor = cursorPosition();
  const QTextLine visual = shownLine(cursor.line).rowOf(cursor.column);
  // Rounded outwards, down at the top and up at the bottom, so no part of the row is left out of
  // view. Without a valid row the whole line is shown.
  const int rowTop = visual.isValid() ? qFloor(visual.y()) : 0;
  const int rowBottom =
      visual.isValid() ? qCeil(visual.y() + visual.height()) : shownLine(cursor.line).height();
  scroll.show(cursor.line, rowTop, rowBottom);
}

void PaneView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  const QRect contents = contentsRect();
  // The margin lies outside the viewport, so the scroll area does not place it and it is fitted
  // here.
  margin->setGeometry(contents.left(), contents.top(), marginWidth(), contents.height());
  // A new width changes where lines wrap, so old layouts must go before `scroll.update` measures
  // the lines.
  layouts.clear();
  scroll.update();
}

void PaneView::restartBlink() {
  // The cursor starts visible, so it does not vanish just as the text changes or focus arrives.
  cursorShown = true;
  const int flash = QGuiApplication::styleHints()->cursorFlashTime();
  if (hasFocus() && flash > 0) {
    // The flash time spans one showing and one hiding, so a time of 1000 ms switches every 500. At
    // zero or less the timer stops and the cursor stays on.
    blink.start(flash / 2, this);
  } else {
    blink.stop();
  }
}

void PaneView::timerEvent(QTimerEvent* event) {
  // Timers other than the blink belong to the base class.
  if (event->timerId() != blink.timerId()) return QAbstractScrollArea::timerEvent(event);
  cursorShown = !cursorShown;
  viewport()->update();
}

void PaneView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  restartBlink();
  viewport()->update();
}

void PaneView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  // `paintEvent` draws no cursor without focus, so the repaint below removes it whichever phase
  // the blink stopped in.
  blink.stop();
  viewport()->update();
}

}  // namespace idn
