#pragma once
#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QString>
#include <cstddef>
#include <memory>
#include <optional>
#include <unordered_map>

#include "app/line_list.h"
#include "app/list_pane_scroll.h"
#include "app/shown_line.h"

class QPainter;

namespace idn {

// What a list pane shows of its lines: it lays out and paints only the visible ones, numbers
// them in a margin, marks lines that failed, shows the cursor and the selection, and scrolls by
// visual rows, so a line taller than the pane is seen row by row. What the user does to the
// lines is the ListPane's.
class PaneView : public QAbstractScrollArea {
 public:
  using Position = LineList::Position;

  explicit PaneView(QWidget* parent);
  ~PaneView() override;

  const LineList& list() const { return model; }
  qsizetype lineCount() const { return model.lineCount(); }
  QString lineText(qsizetype line) const { return model.lineText(line); }
  Position cursorPosition() const { return model.cursorPosition(); }
  Position anchorPosition() const { return model.anchorPosition(); }
  Position documentEnd() const { return model.documentEnd(); }

  // The first visual line's rectangle of a position's character, in the pane's coordinates.
  QRect cursorRect(Position at) const;
  // The position nearest to a point of the viewport.
  Position positionAtPoint(QPoint viewportPoint) const;
  void ensureCursorVisible();
  const ShownLine& shownLine(qsizetype line) const;
  // A line's first units are shown and edited; a longer one shows a note of the rest.
  qsizetype shownUnits(qsizetype line) const;
  bool isShownWhole(qsizetype line) const;
  int pageRows() const { return scroll.pageRows(); }
  int wrapWidth() const;
  // Repaints the lines and their numbers.
  void updateAll();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

  // Shows the lines anew after they changed.
  void refresh();
  void restartBlink();
  void scrollByRows(int rows) { scroll.scrollByRows(rows); }
  // Drops the layout of a line, to be laid out again when next shown.
  void forget(qsizetype line) { layouts.erase(line); }

  LineList model;
  QString preedit;  // what an input method is composing, shown at the cursor
  int preeditCursor = 0;
  std::optional<Position> dropCaret;

 private:
  class Margin;

  int lineHeight(qsizetype line) const { return shownLine(line).height(); }
  int marginWidth() const;
  void paintMargin(QPaintEvent* event);
  void paintSelectedBreak(QPainter& painter, const QTextLayout& layout, qreal y) const;

  bool cursorShown = true;
  QBasicTimer blink;
  QWidget* margin;  // a Margin
  PaneScroll scroll{*this};
  // Layouts of the lines painted lately; any edit or resize drops them all.
  mutable std::unordered_map<qsizetype, std::unique_ptr<ShownLine>> layouts;
};

}  // namespace idn
