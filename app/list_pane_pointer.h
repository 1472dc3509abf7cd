#pragma once
#include <QElapsedTimer>
#include <QPoint>

#include "app/line_list.h"

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMouseEvent;

namespace idn {

class ListPane;

// What a pane does with the mouse and with what is dragged onto it: clicks, a drag that
// selects, double and triple clicks, the selection dragged away, text and files dropped.
class PanePointer {
 public:
  using Position = LineList::Position;

  explicit PanePointer(ListPane& pane) : pane(pane) {}

  void press(QMouseEvent* event);  // of the left button
  void move(QMouseEvent* event);
  void release(QMouseEvent* event);
  void doubleClick(QMouseEvent* event);
  void dragEnter(QDragEnterEvent* event);
  void dragMove(QDragMoveEvent* event);
  void dragLeave();
  void drop(QDropEvent* event);

 private:
  ListPane& pane;
  QPoint pressPoint;               // where a press on the selection may start a drag
  QElapsedTimer sinceDoubleClick;  // a press soon after a double click, at its place, is a third
  QPoint doubleClickPoint;
  bool maybeDrag = false;
};

}  // namespace idn
