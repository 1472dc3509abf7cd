// Where the keys take the cursor.
#include "app/list_pane_caret.h"

#include <QTextLine>
#include <algorithm>

namespace idn {

// Where a movement key takes the cursor; the cursor itself for any other key.
CaretMoves::Position CaretMoves::moved(int key, Qt::KeyboardModifiers modifiers) const {
  const Position cursor = view.cursorPosition();
  const bool control = modifiers & Qt::ControlModifier;
  const ShownLine& shown = view.shownLine(cursor.line);
  const qsizetype size = view.lineText(cursor.line).size();
  const QTextLine visual = shown.rowOf(cursor.column);
  switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
      // Every line runs left to right, its right-to-left labels inside it.
      const bool forward = key == Qt::Key_Right;
      // A selection ends where the arrow points, as in the toolkit's own text box; typing then
      // must not replace it.
      if (!(modifiers & Qt::ShiftModifier) && !control && view.list().hasSelection())
        return forward ? view.list().selectionEnd() : view.list().selectionStart();
      if (control) {
        return {cursor.line, forward ? shown.next(cursor.column, QTextLayout::SkipWords)
                                     : shown.previous(cursor.column, QTextLayout::SkipWords)};
      }
      const qsizetype column = std::min(cursor.column, view.shownUnits(cursor.line));
      const qsizetype next = forward ? shown.right(column) : shown.left(column);
      if (next != column) return {cursor.line, next};
      if (forward && cursor.line + 1 < view.lineCount()) return {cursor.line + 1, 0};
      if (!forward && cursor.line > 0) {
        return {cursor.line - 1, view.lineText(cursor.line - 1).size()};
      }
      return cursor;
    }
    case Qt::Key_Up:
      return visualLineMove(cursor, -1);
    case Qt::Key_Down:
      return visualLineMove(cursor, 1);
    case Qt::Key_PageUp:
      return visualLineMove(cursor, -view.pageRows());
    case Qt::Key_PageDown:
      return visualLineMove(cursor, view.pageRows());
    case Qt::Key_Home:
      if (control) return {};
      return {cursor.line, visual.isValid() ? shown.column(visual.textStart()) : 0};
    case Qt::Key_End:
      if (control) return view.documentEnd();
      if (!visual.isValid() || visual.lineNumber() + 1 == shown.layout().lineCount())
        return {cursor.line, size};
      // A wrapped line ends before the space it broke at, or else the cursor shows on the next.
      return {cursor.line, shown.column(visual.textStart() + visual.textLength() - 1)};
    default:
      return cursor;
  }
}

// The column one character after or before `at`, as the user sees characters: a cluster of
// marks, or an emoji with its modifier, is one. Past what the line shows, a code point is one.
qsizetype CaretMoves::stepped(Position at, bool forward) const {
  if (at.column < view.shownUnits(at.line)) {
    const ShownLine& shown = view.shownLine(at.line);
    return forward ? shown.next(at.column, QTextLayout::SkipCharacters)
                   : shown.previous(at.column, QTextLayout::SkipCharacters);
  }
  const QString& text = view.lineText(at.line);
  const bool pair = forward ? at.column + 1 < text.size() && text[at.column].isHighSurrogate()
                            : at.column > 1 && text[at.column - 1].isLowSurrogate();
  return at.column + (forward ? 1 : -1) * (pair ? 2 : 1);
}

// Up or down by visual lines, keeping the cursor's x where the lines allow.
CaretMoves::Position CaretMoves::visualLineMove(Position at, int count) const {
  const ShownLine* shown = &view.shownLine(at.line);
  const QTextLine visual = shown->rowOf(at.column);
  // Through a short line and past it, the cursor keeps the column it set out from.
  if (!verticalX) verticalX = shown->x(at.column);
  const qreal x = *verticalX;
  int row = visual.isValid() ? visual.lineNumber() : 0;
  for (; count > 0; --count) {
    if (row + 1 < shown->layout().lineCount()) {
      ++row;
    } else if (at.line + 1 < view.lineCount()) {
      shown = &view.shownLine(++at.line);
      row = 0;
    } else {
      return view.documentEnd();
    }
  }
  for (; count < 0; ++count) {
    if (row > 0) {
      --row;
    } else if (at.line > 0) {
      shown = &view.shownLine(--at.line);
      row = shown->layout().lineCount() - 1;
    } else {
      return {};
    }
  }
  return {at.line, shown->columnAt(shown->layout().lineAt(row), x)};
}

}  // namespace idn
