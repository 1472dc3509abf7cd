/*
 * Turns key presses and input method events into edits, cursor moves and answers about the text.
 * ListPane's handlers hand their events to `keys` and fall back to PaneView when it declines one.
 * A key may come twice: first as a ShortcutOverride, where accepting it merely claims the key,
 * then as a key press, where `press` does the work. PaneKeys stores no text or cursor of its own;
 * it reads both from the pane and changes them through calls such as `edit` and
 * `setCursorPosition`.
 */
#include "app/list_pane_keys.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <algorithm>

#include "app/list_pane.h"

namespace idn {

namespace {

// Arrows and function keys carry no text, and Return, Tab and Escape carry control characters, so
// none of them counts: "a" passes, "\r" does not.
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
  // Shift is left out of the test, so a capital letter is claimed like a small one.
  const bool plain =
      !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  return event->key() == Qt::Key_F8 || (plain && isTypedText(event->text()));
}

}  // namespace

bool ListPane::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::ShortcutOverride:
      // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary press instead of
      // trying the shortcuts.
      if (PaneKeys::takesFirst(static_cast<QKeyEvent*>(event))) event->accept();
      break;
    default:
      break;
  }
  return PaneView::event(event);
}

void ListPane::keyPressEvent(QKeyEvent* event) {
  if (!keys.press(event)) return PaneView::keyPressEvent(event);
  event->accept();
}

void ListPane::inputMethodEvent(QInputMethodEvent* event) { keys.inputMethod(event); }

QVariant ListPane::inputMethodQuery(Qt::InputMethodQuery query) const {
  if (const std::optional<QVariant> answer = keys.inputMethodQuery(query)) return *answer;
  return PaneView::inputMethodQuery(query);
}

bool PaneKeys::takesFirst(QKeyEvent* event) { return isEditingKey(event); }

bool PaneKeys::press(QKeyEvent* event) {
  const Position cursor = pane.cursorPosition();
  const Position anchor = pane.anchorPosition();
  const Position start = std::min(cursor, anchor);
  const Position end = std::max(cursor, anchor);
  const int key = event->key();
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  // The state `caret` keeps between vertical moves is dropped by other keys, before it is known
  // whether the pane handles them.
  if (key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_PageUp &&
      key != Qt::Key_PageDown) {
    pane.caret.reset();
  }
  // The order of these tests matters. Standard bindings can include Shift+Delete for Cut or
  // Alt+Backspace for Undo, so they must be matched before the Backspace and Delete branch, which
  // would otherwise just delete.
  if (key == Qt::Key_F8 && !(event->modifiers() & ~Qt::ShiftModifier)) {
    moveToMark(!shift);
  } else if (event->matches(QKeySequence::Copy)) {
    pane.copy();
  } else if (event->matches(QKeySequence::Cut)) {
    pane.cut();
  } else if (event->matches(QKeySequence::Paste)) {
    pane.paste();
  } else if (event->matches(QKeySequence::Undo)) {
    pane.undo();
  } else if (event->matches(QKeySequence::Redo)) {
    pane.redo();
  } else if (event->matches(QKeySequence::SelectAll)) {
    pane.selectAll();
  } else if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
    const bool word = event->matches(QKeySequence::DeleteStartOfWord) ||
                      event->matches(QKeySequence::DeleteEndOfWord);
    const ShownLine& shown = pane.shownLine(cursor.line);
    // A selection is deleted as it stands, whichever of the two keys was pressed and with or
    // without the word chord.
    if (start != end) {
      pane.edit(start, end, QString());
    } else if (word && key == Qt::Key_Backspace && cursor.column > 0) {
      pane.edit({cursor.line, shown.previous(cursor.column, QTextLayout::SkipWords)}, cursor,
                QString());
    } else if (word && key == Qt::Key_Delete && cursor.column < pane.shownUnits(cursor.line)) {
      // Word steps come from the line's layout, which may cover just its first part. At or past
      // the end of that part, Delete falls through to the single step below.
      pane.edit(cursor, {cursor.line, shown.next(cursor.column, QTextLayout::SkipWords)},
                QString());
    } else if (key == Qt::Key_Backspace && cursor != Position{}) {
      const Position from =
          cursor.column == 0
              ? Position{cursor.line - 1, pane.model.lineText(cursor.line - 1).size()}
              : Position{cursor.line, pane.caret.stepped(cursor, false)};
      pane.edit(from, cursor, QString());
    } else if (key == Qt::Key_Delete && cursor != pane.documentEnd()) {
      // The mirror case: at a line's end the break after it goes. The test against `documentEnd`
      // ensures there is a next line.
      const Position to = cursor.column == pane.model.lineText(cursor.line).size()
                              ? Position{cursor.line + 1, 0}
                              : Position{cursor.line, pane.caret.stepped(cursor, true)};
      pane.edit(cursor, to, QString());
    }
  } else if (breaksLine(event)) {
    pane.edit(start, end, QStringLiteral("\n"));
  } else if (const Position to = pane.caret.moved(key, event->modifiers());
             to != cursor || key == Qt::Key_Home || key == Qt::Key_End ||
             (to != anchor && !shift && (key == Qt::Key_Left || key == Qt::Key_Right))) {
    // Home and End are taken even where the cursor already stands there. So are Left and Right
    // without Shift when a selection remains, so that Right at the end of the document still
    // clears it.
    pane.setCursorPosition(to, shift);
  } else if (typesText(event)) {
    pane.edit(start, end, event->text(), true);
  } else {
    // An Up or Down that leaves the cursor in place also ends here, since it carries no text.
    return false;
  }
  return true;
}

// From the cursor's line to the next marked one, round past either end.
void PaneKeys::moveToMark(bool forward) {
  // Without a marked line to go to, nothing happens. Lines count from 0 here and from 1 in
  // `selectLine`, hence the added 1.
  if (const auto line = pane.model.nextMark(pane.cursorPosition().line, forward))
    pane.selectLine(static_cast<std::size_t>(*line) + 1);
}

void PaneKeys::inputMethod(QInputMethodEvent* event) {
  const Position cursor = pane.cursorPosition();
  const Position anchor = pane.anchorPosition();
  // An event that merely changes the composition skips the edit. A replacement with an empty
  // commit string is a deletion, so the length is tested too.
  if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
    Position from = std::min(cursor, anchor);
    Position to = std::max(cursor, anchor);
    if (event->replacementLength() > 0) {
      // The start is relative to the cursor and may be negative: at column 10, a start of -3 and a
      // length of 3 replace columns 7 to 10.
      from.column = std::max<qsizetype>(0, cursor.column + event->replacementStart());
      to = pane.clamp({cursor.line, from.column + event->replacementLength()});
    }
    pane.edit(from, to, event->commitString(), true);
  }
  // One event can both commit and compose, so this follows the edit: the new composition then
  // belongs to the cursor's place after the commit.
  pane.preedit = event->preeditString();
  pane.preeditCursor = 0;
  for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
    if (attribute.type == QInputMethodEvent::Cursor) pane.preeditCursor = attribute.start;
  }
  if (pane.preedit.isEmpty()) pane.preeditCursor = 0;
  // The line's layout has the old composition built in, so it must be made anew before the
  // repaint.
  pane.forget(pane.cursorPosition().line);
  pane.viewport()->update();
  event->accept();
}

std::optional<QVariant> PaneKeys::inputMethodQuery(Qt::InputMethodQuery query) const {
  const Position cursor = pane.cursorPosition();
  const Position anchor = pane.anchorPosition();
  switch (query) {
    case Qt::ImEnabled:
      return true;
    case Qt::ImCursorRectangle:
      return pane.cursorRect(cursor);
    case Qt::ImFont:
      return pane.font();
    case Qt::ImCursorPosition:
      return static_cast<int>(cursor.column);
    case Qt::ImAnchorPosition:
      // Columns refer to the cursor's line, which is the surrounding text given below. An anchor
      // on another line has no column there, so the cursor's is given: cursor {4, 7} with anchor
      // {2, 3} answers 7.
      return static_cast<int>(anchor.line == cursor.line ? anchor.column : cursor.column);
    case Qt::ImSurroundingText:
      return pane.model.lineText(cursor.line);
    case Qt::ImCurrentSelection:
      return pane.selectedText();
    case Qt::ImTextBeforeCursor:
      return pane.model.lineText(cursor.line).left(cursor.column);
    case Qt::ImTextAfterCursor:
      return pane.model.lineText(cursor.line).mid(cursor.column);
    default:
      return std::nullopt;
  }
}

}  // namespace idn
