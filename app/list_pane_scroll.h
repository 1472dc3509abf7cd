#pragma once
#include <QtGlobal>
#include <compare>
#include <vector>

class QWheelEvent;

namespace idn {

class PaneView;

// Where a pane stands in its lines, by visual rows, so a line taller than the pane is seen row
// by row; and a scroll bar that says so.
class PaneScroll {
 public:
  struct Place {
    qsizetype line = 0;
    int offset = 0;  // pixels from the line's top to the pane's
    friend auto operator<=>(const Place&, const Place&) = default;
  };

  explicit PaneScroll(PaneView& view) : view(view) {}

  // What stands at the pane's top.
  Place top() const { return onTop; }
  // How far below the pane's top `line` starts, counting no further than just past its foot.
  int shownTop(qsizetype line) const;
  // How many rows of text the pane holds.
  int pageRows() const;
  // Counts the rows anew after the lines or the pane's size changed.
  void update();
  void scrollByRows(int rows);
  // Scrolls by as little as shows the rows from `rowTop` to `rowBottom` of `line` whole.
  void show(qsizetype line, int rowTop, int rowBottom);
  // The user moved the scroll bar, or the pane moved it.
  void barMoved();
  void wheel(QWheelEvent* event);

 private:
  void scrollTo(Place place);
  Place above(qsizetype line, int y, int room) const;
  Place lastTop() const;
  void countRows();
  qsizetype rowsOf(qsizetype line) const;
  int scrollValue(Place place) const;
  int lineHeight(qsizetype line) const;

  PaneView& view;
  Place onTop;
  bool settingBar = false;                 // its value follows `onTop`, not the other way
  int wheelAngle = 0;                      // of a wheel turned less than a step
  std::vector<qsizetype> rowStarts{0, 1};  // the scroll bar's count of rows before each line
};

}  // namespace idn
