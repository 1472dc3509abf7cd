// What the pane does with keys and input methods.
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextLine>

#include "app/list_pane.h"

namespace idn {

namespace {

bool isTypedText(const QString& text) {
  return !text.isEmpty() &&
         std::none_of(text.begin(), text.end(), [](QChar c) { return c < u' ' || c == u'\x7f'; });
}

// A key that types its text, not a chord: Control, Alt or Meta with a key is a command, but for
// Control with Alt, which is how Windows reports AltGr.
bool typesText(QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  const bool control = modifiers & Qt::ControlModifier;
  const bool alt = modifiers & Qt::AltModifier;
  return !(modifiers & Qt::MetaModifier) && control == alt && isTypedText(event->text());
}

// A line break is typed with Return or Enter alone, or with Shift; with Control, Alt or Meta it
// is a chord, which the toolkit's own text box does not type either.
bool breaksLine(QKeyEvent* event) {
  return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
         !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// The keys the pane takes before any shortcut of the window can.
bool isEditingKey(QKeyEvent* event) {
  for (const auto key : {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste,
                         QKeySequence::Undo, QKeySequence::Redo, QKeySequence::SelectAll}) {
    if (event->matches(key)) return true;
  }
  const bool plain =
      !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  return event->key() == Qt::Key_F8 || (plain && isTypedText(event->text()));
}

}  // namespace

bool ListPane::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::ShortcutOverride:
      if (isEditingKey(static_cast<QKeyEvent*>(event))) event->accept();
      break;
    case QEvent::FontChange:
    case QEvent::LayoutDirectionChange:
      layouts.clear();
      setViewportMargins(marginWidth(), 0, 0, 0);
      updateScrollBars();
      viewport()->update();
      break;
    default:
      break;
  }
  return QAbstractScrollArea::event(event);
}

void ListPane::keyPressEvent(QKeyEvent* event) {
  const Position cursor = cursorPosition();
  const Position anchor = anchorPosition();
  const Position start = std::min(cursor, anchor);
  const Position end = std::max(cursor, anchor);
  const int key = event->key();
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  if (key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_PageUp &&
      key != Qt::Key_PageDown) {
    verticalX.reset();
  }
  if (key == Qt::Key_F8 && !(event->modifiers() & ~Qt::ShiftModifier)) {
    moveToMark(!shift);
  } else if (event->matches(QKeySequence::Copy)) {
    copy();
  } else if (event->matches(QKeySequence::Cut)) {
    cut();
  } else if (event->matches(QKeySequence::Paste)) {
    paste();
  } else if (event->matches(QKeySequence::Undo)) {
    undo();
  } else if (event->matches(QKeySequence::Redo)) {
    redo();
  } else if (event->matches(QKeySequence::SelectAll)) {
    selectAll();
  } else if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
    const bool word = event->matches(QKeySequence::DeleteStartOfWord) ||
                      event->matches(QKeySequence::DeleteEndOfWord);
    const ShownLine& shown = shownLine(cursor.line);
    if (start != end) {
      edit(start, end, QString());
    } else if (word && key == Qt::Key_Backspace && cursor.column > 0) {
      edit({cursor.line, shown.previous(cursor.column, QTextLayout::SkipWords)}, cursor, QString());
    } else if (word && key == Qt::Key_Delete && cursor.column < shownUnits(cursor.line)) {
      edit(cursor, {cursor.line, shown.next(cursor.column, QTextLayout::SkipWords)}, QString());
    } else if (key == Qt::Key_Backspace && cursor != Position{}) {
      const Position from = cursor.column == 0
                                ? Position{cursor.line - 1, model.lineText(cursor.line - 1).size()}
                                : Position{cursor.line, stepped(cursor, false)};
      edit(from, cursor, QString());
    } else if (key == Qt::Key_Delete && cursor != documentEnd()) {
      const Position to = cursor.column == model.lineText(cursor.line).size()
                              ? Position{cursor.line + 1, 0}
                              : Position{cursor.line, stepped(cursor, true)};
      edit(cursor, to, QString());
    }
  } else if (breaksLine(event)) {
    edit(start, end, QStringLiteral("\n"));
  } else if (const Position to = moved(key, event->modifiers());
             to != cursor || key == Qt::Key_Home || key == Qt::Key_End ||
             (to != anchor && !shift && (key == Qt::Key_Left || key == Qt::Key_Right))) {
    setCursorPosition(to, shift);
  } else if (typesText(event)) {
    edit(start, end, event->text(), true);
  } else {
    return QAbstractScrollArea::keyPressEvent(event);
  }
  event->accept();
}

// Where a movement key takes the cursor; the cursor itself for any other key.
ListPane::Position ListPane::moved(int key, Qt::KeyboardModifiers modifiers) const {
  const Position cursor = cursorPosition();
  const bool control = modifiers & Qt::ControlModifier;
  const ShownLine& shown = shownLine(cursor.line);
  const qsizetype size = model.lineText(cursor.line).size();
  const QTextLine visual = shown.rowOf(cursor.column);
  switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
      // Every line runs left to right, its right-to-left labels inside it.
      const bool forward = key == Qt::Key_Right;
      // A selection ends where the arrow points, as in the toolkit's own text box; typing then
      // must not replace it.
      if (!(modifiers & Qt::ShiftModifier) && !control && hasSelection())
        return forward ? model.selectionEnd() : model.selectionStart();
      if (control) {
        return {cursor.line, forward ? shown.next(cursor.column, QTextLayout::SkipWords)
                                     : shown.previous(cursor.column, QTextLayout::SkipWords)};
      }
      const qsizetype column = std::min(cursor.column, shownUnits(cursor.line));
      const qsizetype next = forward ? shown.right(column) : shown.left(column);
      if (next != column) return {cursor.line, next};
      if (forward && cursor.line + 1 < lineCount()) return {cursor.line + 1, 0};
      if (!forward && cursor.line > 0) {
        return {cursor.line - 1, model.lineText(cursor.line - 1).size()};
      }
      return cursor;
    }
    case Qt::Key_Up:
      return visualLineMove(cursor, -1);
    case Qt::Key_Down:
      return visualLineMove(cursor, 1);
    case Qt::Key_PageUp:
      return visualLineMove(cursor, -pageRows());
    case Qt::Key_PageDown:
      return visualLineMove(cursor, pageRows());
    case Qt::Key_Home:
      if (control) return {};
      return {cursor.line, visual.isValid() ? shown.column(visual.textStart()) : 0};
    case Qt::Key_End:
      if (control) return documentEnd();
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
qsizetype ListPane::stepped(Position at, bool forward) const {
  if (at.column < shownUnits(at.line)) {
    const ShownLine& shown = shownLine(at.line);
    return forward ? shown.next(at.column, QTextLayout::SkipCharacters)
                   : shown.previous(at.column, QTextLayout::SkipCharacters);
  }
  const QString& text = model.lineText(at.line);
  const bool pair = forward ? at.column + 1 < text.size() && text[at.column].isHighSurrogate()
                            : at.column > 1 && text[at.column - 1].isLowSurrogate();
  return at.column + (forward ? 1 : -1) * (pair ? 2 : 1);
}

// Up or down by visual lines, keeping the cursor's x where the lines allow.
ListPane::Position ListPane::visualLineMove(Position at, int count) const {
  const ShownLine* shown = &shownLine(at.line);
  const QTextLine visual = shown->rowOf(at.column);
  // Through a short line and past it, the cursor keeps the column it set out from.
  if (!verticalX) verticalX = shown->x(at.column);
  const qreal x = *verticalX;
  int row = visual.isValid() ? visual.lineNumber() : 0;
  for (; count > 0; --count) {
    if (row + 1 < shown->layout().lineCount()) {
      ++row;
    } else if (at.line + 1 < lineCount()) {
      shown = &shownLine(++at.line);
      row = 0;
    } else {
      return documentEnd();
    }
  }
  for (; count < 0; ++count) {
    if (row > 0) {
      --row;
    } else if (at.line > 0) {
      shown = &shownLine(--at.line);
      row = shown->layout().lineCount() - 1;
    } else {
      return {};
    }
  }
  return {at.line, shown->columnAt(shown->layout().lineAt(row), x)};
}

// From the cursor's line to the next marked one, round past either end.
void ListPane::moveToMark(bool forward) {
  if (const auto line = model.nextMark(cursorPosition().line, forward))
    selectLine(static_cast<std::size_t>(*line) + 1);
}

void ListPane::inputMethodEvent(QInputMethodEvent* event) {
  const Position cursor = cursorPosition();
  const Position anchor = anchorPosition();
  if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
    Position from = std::min(cursor, anchor);
    Position to = std::max(cursor, anchor);
    if (event->replacementLength() > 0) {
      from.column = std::max<qsizetype>(0, cursor.column + event->replacementStart());
      to = clamp({cursor.line, from.column + event->replacementLength()});
    }
    edit(from, to, event->commitString(), true);
  }
  preedit = event->preeditString();
  preeditCursor = 0;
  for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
    if (attribute.type == QInputMethodEvent::Cursor) preeditCursor = attribute.start;
  }
  if (preedit.isEmpty()) preeditCursor = 0;
  layouts.erase(cursorPosition().line);
  viewport()->update();
  event->accept();
}

QVariant ListPane::inputMethodQuery(Qt::InputMethodQuery query) const {
  const Position cursor = cursorPosition();
  const Position anchor = anchorPosition();
  switch (query) {
    case Qt::ImEnabled:
      return true;
    case Qt::ImCursorRectangle:
      return cursorRect(cursor);
    case Qt::ImFont:
      return font();
    case Qt::ImCursorPosition:
      return static_cast<int>(cursor.column);
    case Qt::ImAnchorPosition:
      return static_cast<int>(anchor.line == cursor.line ? anchor.column : cursor.column);
    case Qt::ImSurroundingText:
      return model.lineText(cursor.line);
    case Qt::ImCurrentSelection:
      return selectedText();
    case Qt::ImTextBeforeCursor:
      return model.lineText(cursor.line).left(cursor.column);
    case Qt::ImTextAfterCursor:
      return model.lineText(cursor.line).mid(cursor.column);
    default:
      return QAbstractScrollArea::inputMethodQuery(query);
  }
}

}  // namespace idn
