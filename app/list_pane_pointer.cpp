// What the pane does with the mouse and with what is dragged onto it.
#include <QApplication>
#include <QDrag>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextLine>
#include <QUrl>

#include "app/list_pane.h"

namespace idn {

namespace {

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
  const Position cursor = cursorPosition();
  const Position anchor = anchorPosition();
  // A word half composed is finished where it stands before the cursor leaves it.
  if (!preedit.isEmpty()) QGuiApplication::inputMethod()->commit();
  caret.reset();
  if (event->button() != Qt::LeftButton) return PaneView::mousePressEvent(event);
  const Position at = positionAtPoint(event->position().toPoint());
  const bool third = sinceDoubleClick.isValid() &&
                     sinceDoubleClick.elapsed() < QApplication::doubleClickInterval() &&
                     (event->position().toPoint() - doubleClickPoint).manhattanLength() <
                         QApplication::startDragDistance();
  sinceDoubleClick.invalidate();
  if (third) return selectLine(static_cast<std::size_t>(at.line) + 1);
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  maybeDrag =
      !shift && hasSelection() && std::min(cursor, anchor) <= at && at < std::max(cursor, anchor);
  pressPoint = event->position().toPoint();
  if (!maybeDrag) setCursorPosition(at, shift);
}

void ListPane::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  const QPoint point = event->position().toPoint();
  if (!maybeDrag) {
    if (point.y() < 0) scrollByRows(-1);
    if (point.y() > viewport()->height()) scrollByRows(1);
    setCursorPosition(positionAtPoint(point), true);
    return;
  }
  if ((point - pressPoint).manhattanLength() < QApplication::startDragDistance()) return;
  maybeDrag = false;
  auto* data = new QMimeData;
  data->setText(selectedText());
  auto* drag = new QDrag(this);
  drag->setMimeData(data);
  const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
  // A move within the pane was done by its drop; a move elsewhere takes the text away here.
  if (done == Qt::MoveAction && drag->target() != viewport() && hasSelection())
    insertText(QString());
}

void ListPane::mouseReleaseEvent(QMouseEvent* event) {
  if (maybeDrag && event->button() == Qt::LeftButton) {
    setCursorPosition(positionAtPoint(event->position().toPoint()));
  }
  maybeDrag = false;
}

void ListPane::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  sinceDoubleClick.start();
  doubleClickPoint = event->position().toPoint();
  const Position at = positionAtPoint(event->position().toPoint());
  const auto [from, to] = shownLine(at.line).wordAt(at.column);
  setCursorPosition({at.line, from});
  setCursorPosition({at.line, to}, true);
}

void ListPane::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = createContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

void ListPane::dragEnterEvent(QDragEnterEvent* event) {
  const QMimeData* data = event->mimeData();
  if (localFiles(data).isEmpty() && !(data && data->hasText())) return event->ignore();
  event->acceptProposedAction();
}

void ListPane::dragMoveEvent(QDragMoveEvent* event) {
  const QMimeData* data = event->mimeData();
  if (localFiles(data).isEmpty()) {
    if (!data || !data->hasText()) return event->ignore();
    dropCaret = positionAtPoint(event->position().toPoint());
    viewport()->update();
  }
  event->acceptProposedAction();
}

void ListPane::dragLeaveEvent(QDragLeaveEvent*) {
  dropCaret.reset();
  viewport()->update();
}

void ListPane::dropEvent(QDropEvent* event) {
  const Position cursor = cursorPosition();
  const Position anchor = anchorPosition();
  dropCaret.reset();
  viewport()->update();
  const QStringList paths = localFiles(event->mimeData());
  if (!paths.isEmpty()) {
    event->acceptProposedAction();
    emit filesDropped(paths);
    return;
  }
  const QMimeData* data = event->mimeData();
  if (!data || !data->hasText()) return event->ignore();
  const bool move = event->source() == this && event->dropAction() == Qt::MoveAction;
  Position at = positionAtPoint(event->position().toPoint());
  const Position start = std::min(cursor, anchor);
  const Position end = std::max(cursor, anchor);
  if (move) {
    if (start <= at && at <= end) return event->acceptProposedAction();
    // Taken out first, the text moves the drop point when it stood before it.
    if (at > end) {
      at = at.line == end.line ? Position{start.line, start.column + at.column - end.column}
                               : Position{at.line - (end.line - start.line), at.column};
    }
    edit(start, end, QString());
  }
  edit(at, at, data->text());
  event->acceptProposedAction();
  setFocus();
}

}  // namespace idn
