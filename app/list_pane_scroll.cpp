// Scrolling the pane by visual rows, and a scroll bar that says where the pane stands.
#include <QApplication>
#include <QScrollBar>
#include <QTextLine>
#include <QWheelEvent>
#include <algorithm>
#include <climits>

#include "app/list_pane_view.h"

namespace idn {

int PaneView::pageRows() const {
  return std::max(1, viewport()->height() / fontMetrics().height());
}

// The scroll bar counts visual rows, as many for a line as its length would fill at the pane's
// width: laying out a million lines to count them exactly would take seconds.
void PaneView::countRows() {
  const qsizetype perRow = std::max(1, wrapWidth() / std::max(1, fontMetrics().averageCharWidth()));
  rowStarts.resize(static_cast<std::size_t>(lineCount()) + 1);
  qsizetype rows = 0;
  for (qsizetype i = 0; i < lineCount(); ++i) {
    rowStarts[static_cast<std::size_t>(i)] = rows;
    rows += std::max<qsizetype>(1, (lineText(i).size() + perRow - 1) / perRow);
  }
  rowStarts.back() = rows;
}

qsizetype PaneView::rowsOf(qsizetype line) const {
  return rowStarts[static_cast<std::size_t>(line) + 1] - rowStarts[static_cast<std::size_t>(line)];
}

int PaneView::scrollValue(ScrollPlace place) const {
  const qsizetype rows = rowsOf(place.line);
  const qsizetype part = qsizetype{place.offset} * rows / std::max(1, lineHeight(place.line));
  const qsizetype value =
      rowStarts[static_cast<std::size_t>(place.line)] + std::min(part, rows - 1);
  return static_cast<int>(std::min<qsizetype>(value, INT_MAX));
}

// The place `room` pixels above the point `y` pixels down into `line`, or the list's top.
PaneView::ScrollPlace PaneView::above(qsizetype line, int y, int room) const {
  while (room > y) {
    room -= y;
    if (line == 0) return {};
    y = lineHeight(--line);
  }
  return {line, y - room};
}

// The last place the pane scrolls to shows the list's end at its foot.
PaneView::ScrollPlace PaneView::lastTop() const {
  const qsizetype last = lineCount() - 1;
  return above(last, lineHeight(last), viewport()->height());
}

void PaneView::updateScrollBars() {
  QScrollBar* bar = verticalScrollBar();
  countRows();
  settingScrollBar = true;
  bar->setRange(0, scrollValue(lastTop()));
  bar->setPageStep(pageRows());
  settingScrollBar = false;
  scrollTo(top);
}

void PaneView::scrollTo(ScrollPlace place) {
  place.line = std::clamp<qsizetype>(place.line, 0, lineCount() - 1);
  place.offset = std::clamp(place.offset, 0, std::max(0, lineHeight(place.line) - 1));
  top = std::min(place, lastTop());
  settingScrollBar = true;
  verticalScrollBar()->setValue(scrollValue(top));
  settingScrollBar = false;
  viewport()->update();
  margin->update();
}

// Down (or up, for fewer than none) from one visual row's top to the next.
void PaneView::scrollByRows(int rows) {
  ScrollPlace place = top;
  for (; rows > 0; --rows) {
    const QTextLayout& layout = shownLine(place.line).layout();
    int row = 0;
    while (row < layout.lineCount() && qFloor(layout.lineAt(row).y()) <= place.offset) ++row;
    if (row < layout.lineCount()) {
      place.offset = qFloor(layout.lineAt(row).y());
    } else if (place.line + 1 < lineCount()) {
      place = {place.line + 1, 0};
    } else {
      break;
    }
  }
  for (; rows < 0; ++rows) {
    const QTextLayout& layout = shownLine(place.line).layout();
    int row = layout.lineCount() - 1;
    while (row >= 0 && qFloor(layout.lineAt(row).y()) >= place.offset) --row;
    if (row >= 0) {
      place.offset = qFloor(layout.lineAt(row).y());
    } else if (place.line > 0) {
      const QTextLayout& previous = shownLine(--place.line).layout();
      place.offset = qFloor(previous.lineAt(previous.lineCount() - 1).y());
    } else {
      break;
    }
  }
  scrollTo(place);
}

void PaneView::scrollContentsBy(int, int) {
  if (!settingScrollBar) {
    // The user moved the scroll bar itself. Its end is the list's end, whatever the count of
    // rows guessed for the lines before.
    const qsizetype value = verticalScrollBar()->value();
    if (value == verticalScrollBar()->maximum()) {
      top = lastTop();
      viewport()->update();
      margin->update();
      return;
    }
    const auto after = std::upper_bound(rowStarts.begin(), rowStarts.end() - 1, value);
    const auto line = static_cast<qsizetype>(after - rowStarts.begin()) - 1;
    const qsizetype part = value - rowStarts[static_cast<std::size_t>(line)];
    top = std::min(ScrollPlace{line, static_cast<int>(part * lineHeight(line) / rowsOf(line))},
                   lastTop());
  }
  viewport()->update();
  margin->update();
}

void PaneView::wheelEvent(QWheelEvent* event) {
  wheelAngle += event->angleDelta().y();
  const int steps = wheelAngle / QWheelEvent::DefaultDeltasPerStep;
  wheelAngle -= steps * QWheelEvent::DefaultDeltasPerStep;
  scrollByRows(-steps * QApplication::wheelScrollLines());
  event->accept();
}

// Scrolls by as little as shows the cursor's visual row whole.
void PaneView::ensureCursorVisible() {
  const Position cursor = cursorPosition();
  const QTextLine visual = shownLine(cursor.line).rowOf(cursor.column);
  const int rowTop = visual.isValid() ? qFloor(visual.y()) : 0;
  const int rowBottom =
      visual.isValid() ? qCeil(visual.y() + visual.height()) : lineHeight(cursor.line);
  if (ScrollPlace{cursor.line, rowTop} < top) return scrollTo({cursor.line, rowTop});
  if (shownTop(cursor.line) + rowBottom <= viewport()->height()) return;
  scrollTo(above(cursor.line, rowBottom, viewport()->height()));
}

// How far below the pane's top `line` starts, counting no further than just past its foot.
int PaneView::shownTop(qsizetype line) const {
  int y = -top.offset;
  for (qsizetype i = top.line; i < line && y <= viewport()->height(); ++i) y += lineHeight(i);
  return y;
}

}  // namespace idn
