/*
 * Turns mouse and drag events into cursor moves, selections and dropped text or files. ListPane's
 * handlers pass them to `pointer`, which works through the pane's positions and edits. A press
 * outside the selection sets the cursor at once; one inside it just sets `maybeDrag`, and the
 * following move or release decides between a drag and a click. The double click's time and place
 * are kept for the next press, which may be a third click. While text is dragged over the pane,
 * `dropCaret` holds the place where PaneView paints the drop cursor.
 */
#include "app/list_pane_pointer.h"

#include <QApplication>
#include <QDrag>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include "app/list_pane.h"

namespace idn {

namespace {

// All or nothing: two local files and one web link give an empty list, and the callers then look
// for text instead.
QStringList localFiles(const QMimeData* data) {
  if (!data || !data->hasUrls()) return {};
  QStringList paths;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) return {};
    paths << url.toLocalFile();
  }
  return paths;
}

}  // namespace

void ListPane::mousePressEvent(QMouseEvent* event) {
  // A word half composed is finished where it stands before the cursor leaves it.
  if (!preedit.isEmpty()) QGuiApplication::inputMethod()->commit();
  caret.reset();
  if (event->button() != Qt::LeftButton) return PaneView::mousePressEvent(event);
  pointer.press(event);
}

void ListPane::mouseMoveEvent(QMouseEvent* event) { pointer.move(event); }
void ListPane::mouseReleaseEvent(QMouseEvent* event) { pointer.release(event); }
void ListPane::mouseDoubleClickEvent(QMouseEvent* event) { pointer.doubleClick(event); }
void ListPane::dragEnterEvent(QDragEnterEvent* event) { pointer.dragEnter(event); }
void ListPane::dragMoveEvent(QDragMoveEvent* event) { pointer.dragMove(event); }
void ListPane::dragLeaveEvent(QDragLeaveEvent*) { pointer.dragLeave(); }
void ListPane::dropEvent(QDropEvent* event) { pointer.drop(event); }

void ListPane::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = createContextMenu();
  // `popup` returns while the menu is still open, so the menu has to delete itself on closing.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

void PanePointer::press(QMouseEvent* event) {
  const Position cursor = pane.cursorPosition();
  const Position anchor = pane.anchorPosition();
  const Position at = pane.positionAtPoint(event->position().toPoint());
  const bool third = sinceDoubleClick.isValid() &&
                     sinceDoubleClick.elapsed() < QApplication::doubleClickInterval() &&
                     (event->position().toPoint() - doubleClickPoint).manhattanLength() <
                         QApplication::startDragDistance();
  // A press uses up the double click, so a fourth click is not taken for another third one.
  sinceDoubleClick.invalidate();
  if (third) return pane.selectLine(static_cast<std::size_t>(at.line) + 1);
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  // The start of the selection counts and its end does not: with columns 3 to 8 selected, a press
  // at 7 may start a drag and one at 8 places the cursor. Shift extends the selection instead.
  maybeDrag = !shift && pane.hasSelection() && std::min(cursor, anchor) <= at &&
              at < std::max(cursor, anchor);
  pressPoint = event->position().toPoint();
  if (!maybeDrag) pane.setCursorPosition(at, shift);
}

void PanePointer::move(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  const QPoint point = event->position().toPoint();
  if (!maybeDrag) {
    // Scrolling comes before the position is looked up, so the selection reaches into the row just
    // brought into view.
    if (point.y() < 0) pane.scrollByRows(-1);
    if (point.y() > pane.viewport()->height()) pane.scrollByRows(1);
    pane.setCursorPosition(pane.positionAtPoint(point), true);
    return;
  }
  if ((point - pressPoint).manhattanLength() < QApplication::startDragDistance()) return;
  // `exec` returns when the drag is over, so the flag must be cleared before it. The drag takes
  // ownership of `data`, and Qt deletes the drag itself afterwards.
  maybeDrag = false;
  auto* data = new QMimeData;
  data->setText(pane.selectedText());
  auto* drag = new QDrag(&pane);
  drag->setMimeData(data);
  const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
  // A move within the pane was done by its drop; a move elsewhere takes the text away here.
  if (done == Qt::MoveAction && drag->target() != pane.viewport() && pane.hasSelection())
    pane.insertText(QString());
}

void PanePointer::release(QMouseEvent* event) {
  if (maybeDrag && event->button() == Qt::LeftButton) {
    // No drag came of the press, so it was a plain click: the selection goes and the cursor moves
    // here.
    pane.setCursorPosition(pane.positionAtPoint(event->position().toPoint()));
  }
  maybeDrag = false;
}

void PanePointer::doubleClick(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Qt sends this event in place of the second press, so the next one to reach `press` is the
  // third click.
  sinceDoubleClick.start();
  doubleClickPoint = event->position().toPoint();
  const Position at = pane.positionAtPoint(event->position().toPoint());
  const auto [from, to] = pane.shownLine(at.line).wordAt(at.column);
  // The first call sets the anchor at the word's start; the second extends from there, leaving the
  // cursor at its end.
  pane.setCursorPosition({at.line, from});
  pane.setCursorPosition({at.line, to}, true);
}

void PanePointer::dragEnter(QDragEnterEvent* event) {
  const QMimeData* data = event->mimeData();
  if (localFiles(data).isEmpty() && !(data && data->hasText())) return event->ignore();
  event->acceptProposedAction();
}

void PanePointer::dragMove(QDragMoveEvent* event) {
  const QMimeData* data = event->mimeData();
  // Files are not inserted at a place in the text, so they get no drop cursor.
  if (localFiles(data).isEmpty()) {
    if (!data || !data->hasText()) return event->ignore();
    pane.dropCaret = pane.positionAtPoint(event->position().toPoint());
    pane.viewport()->update();
  }
  event->acceptProposedAction();
}

void PanePointer::dragLeave() {
  pane.dropCaret.reset();
  pane.viewport()->update();
}

void PanePointer::drop(QDropEvent* event) {
  const Position cursor = pane.cursorPosition();
  const Position anchor = pane.anchorPosition();
  // No leave event follows a drop, so the drop cursor is cleared here, before any of the returns
  // below.
  pane.dropCaret.reset();
  pane.viewport()->update();
  const QStringList paths = localFiles(event->mimeData());
  if (!paths.isEmpty()) {
    event->acceptProposedAction();
    emit pane.filesDropped(paths);
    return;
  }
  const QMimeData* data = event->mimeData();
  if (!data || !data->hasText()) return event->ignore();
  // Text from elsewhere is just inserted; taking it out of its source is the source's work.
  const bool move = event->source() == &pane && event->dropAction() == Qt::MoveAction;
  Position at = pane.positionAtPoint(event->position().toPoint());
  const Position start = std::min(cursor, anchor);
  const Position end = std::max(cursor, anchor);
  if (move) {
    // Dropped on itself, edges included, the selection stays as it is.
    if (start <= at && at <= end) return event->acceptProposedAction();
    // Taken out first, the text moves the drop point when it stood before it.
    if (at > end) {
      at = at.line == end.line ? Position{start.line, start.column + at.column - end.column}
                               : Position{at.line - (end.line - start.line), at.column};
    }
    pane.edit(start, end, QString());
  }
  pane.edit(at, at, data->text());
  event->acceptProposedAction();
  pane.setFocus();
}

}  // namespace idn
