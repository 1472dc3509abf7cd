#include "app/list_pane_scroll.h"

#include <QApplication>
#include <QScrollBar>
#include <QTextLine>
#include <QWheelEvent>
#include <algorithm>
#include <climits>

#include "app/list_pane_view.h"

namespace idn {

int PaneScroll::lineHeight(qsizetype line) const { return view.shownLine(line).height(); }

int PaneScroll::pageRows() const {
  return std::max(1, view.viewport()->height() / view.fontMetrics().height());
}

// The scroll bar counts visual rows, as many for a line as its length would fill at the pane's
// width: laying out a million lines to count them exactly would take seconds.
void PaneScroll::countRows() {
  const qsizetype perRow =
      std::max(1, view.wrapWidth() / std::max(1, view.fontMetrics().averageCharWidth()));
  const qsizetype count = view.lineCount();
  rowStarts.resize(static_cast<std::size_t>(count) + 1);
  qsizetype rows = 0;
  for (qsizetype i = 0; i < count; ++i) {
    rowStarts[static_cast<std::size_t>(i)] = rows;
    rows += std::max<qsizetype>(1, (view.list().lineText(i).size() + perRow - 1) / perRow);
  }
  rowStarts.back() = rows;
}

qsizetype PaneScroll::rowsOf(qsizetype line) const {
  return rowStarts[static_cast<std::size_t>(line) + 1] - rowStarts[static_cast<std::size_t>(line)];
}

int PaneScroll::scrollValue(Place place) const {
  const qsizetype rows = rowsOf(place.line);
  const qsizetype part = qsizetype{place.offset} * rows / std::max(1, lineHeight(place.line));
  const qsizetype value =
      rowStarts[static_cast<std::size_t>(place.line)] + std::min(part, rows - 1);
  return static_cast<int>(std::min<qsizetype>(value, INT_MAX));
}

// The place `room` pixels above the point `y` pixels down into `line`, or the list's top.
PaneScroll::Place PaneScroll::above(qsizetype line, int y, int room) const {
  while (room > y) {
    room -= y;
    if (line == 0) return {};
    y = lineHeight(--line);
  }
  return {line, y - room};
}

// The last place the pane scrolls to shows the list's end at its foot.
PaneScroll::Place PaneScroll::lastTop() const {
  const qsizetype last = view.lineCount() - 1;
  return above(last, lineHeight(last), view.viewport()->height());
}

void PaneScroll::update() {
  QScrollBar* bar = view.verticalScrollBar();
  countRows();
  settingBar = true;
  bar->setRange(0, scrollValue(lastTop()));
  bar->setPageStep(pageRows());
  settingBar = false;
  scrollTo(onTop);
}

void PaneScroll::scrollTo(Place place) {
  place.line = std::clamp<qsizetype>(place.line, 0, view.lineCount() - 1);
  place.offset = std::clamp(place.offset, 0, std::max(0, lineHeight(place.line) - 1));
  onTop = std::min(place, lastTop());
  settingBar = true;
  view.verticalScrollBar()->setValue(scrollValue(onTop));
  settingBar = false;
  view.updateAll();
}

// Down (or up, for fewer than none) from one visual row's top to the next.
void PaneScroll::scrollByRows(int rows) {
  Place place = onTop;
  for (; rows > 0; --rows) {
    const QTextLayout& layout = view.shownLine(place.line).layout();
    int row = 0;
    while (row < layout.lineCount() && qFloor(layout.lineAt(row).y()) <= place.offset) ++row;
    if (row < layout.lineCount()) {
      place.offset = qFloor(layout.lineAt(row).y());
    } else if (place.line + 1 < view.lineCount()) {
      place = {place.line + 1, 0};
    } else {
      break;
    }
  }
  for (; rows < 0; ++rows) {
    const QTextLayout& layout = view.shownLine(place.line).layout();
    int row = layout.lineCount() - 1;
    while (row >= 0 && qFloor(layout.lineAt(row).y()) >= place.offset) --row;
    if (row >= 0) {
      place.offset = qFloor(layout.lineAt(row).y());
    } else if (place.line > 0) {
      const QTextLayout& previous = view.shownLine(--place.line).layout();
      place.offset = qFloor(previous.lineAt(previous.lineCount() - 1).y());
    } else {
      break;
    }
  }
  scrollTo(place);
}

void PaneScroll::barMoved() {
  if (!settingBar) {
    // The user moved the scroll bar itself. Its end is the list's end, whatever the count of
    // rows guessed for the lines before.
    const qsizetype value = view.verticalScrollBar()->value();
    if (value == view.verticalScrollBar()->maximum()) {
      onTop = lastTop();
      view.updateAll();
      return;
    }
    const auto after = std::upper_bound(rowStarts.begin(), rowStarts.end() - 1, value);
    const auto line = static_cast<qsizetype>(after - rowStarts.begin()) - 1;
    const qsizetype part = value - rowStarts[static_cast<std::size_t>(line)];
    onTop =
        std::min(Place{line, static_cast<int>(part * lineHeight(line) / rowsOf(line))}, lastTop());
  }
  view.updateAll();
}

void PaneScroll::wheel(QWheelEvent* event) {
  wheelAngle += event->angleDelta().y();
  const int steps = wheelAngle / QWheelEvent::DefaultDeltasPerStep;
  wheelAngle -= steps * QWheelEvent::DefaultDeltasPerStep;
  scrollByRows(-steps * QApplication::wheelScrollLines());
  event->accept();
}

void PaneScroll::show(qsizetype line, int rowTop, int rowBottom) {
  if (Place{line, rowTop} < onTop) return scrollTo({line, rowTop});
  if (shownTop(line) + rowBottom <= view.viewport()->height()) return;
  scrollTo(above(line, rowBottom, view.viewport()->height()));
}

int PaneScroll::shownTop(qsizetype line) const {
  int y = -onTop.offset;
  for (qsizetype i = onTop.line; i < line && y <= view.viewport()->height(); ++i) {
    y += lineHeight(i);
  }
  return y;
}

}  // namespace idn
