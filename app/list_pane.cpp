// The pane's text: lines, edits and their undo, the clipboard, marks.
#include "app/list_pane.h"

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <algorithm>
#include <iterator>

#include "app/background.h"

namespace idn {

namespace {

// Calls `take` with every line of `text` (see split()); an empty text is one empty line.
template <typename Take>
void forEachLine(QStringView text, Take take) {
  qsizetype begin = 0;
  for (qsizetype j = 0; j < text.size(); ++j) {
    const QChar c = text[j];
    if (c != u'\n' && c != u'\r') continue;
    take(text.mid(begin, j - begin));
    if (c == u'\r' && j + 1 < text.size() && text[j + 1] == u'\n') ++j;
    begin = j + 1;
  }
  take(text.mid(begin));
}

// Undo keeps at most about this many UTF-16 units of replaced text, and always the last change:
// a million names converted again and again must not pile up their old lists.
constexpr qsizetype UNDO_UNITS = qsizetype{32} << 20;
// Text at least this long is split into lines off the window's thread.
constexpr qsizetype SPLIT_APART_UNITS = qsizetype{1} << 20;

qsizetype unitsOf(const ListPane::Lines& lines) {
  qsizetype units = 0;
  for (const ListPane::Line& line : lines) units += line.text.size() + 1;
  return units;
}

}  // namespace

ListPane::Lines ListPane::split(QStringView text) {
  Lines lines;
  forEachLine(text, [&](QStringView part) { lines.push_back(Line{part.toString()}); });
  return lines;
}

QString ListPane::toPlainText() const { return textBetween({}, documentEnd()); }

void ListPane::setPlainText(const QString& text) {
  lines = split(text);
  cursor = anchor = {};
  undoStack.clear();
  redoStack.clear();
  marked = false;
  changed();
}

void ListPane::replaceLines(Lines replacement) {
  Edit change{.cursorBefore = cursor,
              .anchorBefore = anchor,
              .whole = true,
              .otherLines = std::move(replacement)};
  std::swap(lines, change.otherLines);
  for (Line& line : change.otherLines) line.marked = false;
  for (Line& line : lines) line.marked = false;
  marked = false;
  change.units = unitsOf(change.otherLines);
  change.to = documentEnd();
  cursor = anchor = {};
  redoStack.clear();
  pushUndo(std::move(change));
  changed();
}

void ListPane::setCursorPosition(Position at, bool keepAnchor) {
  cursor = clamp(at);
  if (!keepAnchor) anchor = cursor;
  if (QAccessible::isActive()) {
    QAccessibleTextCursorEvent event(this, static_cast<int>(offsetOf(cursor)));
    QAccessible::updateAccessibility(&event);
  }
  ensureCursorVisible();
  restartBlink();
  viewport()->update();
  if (hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
}

QString ListPane::selectedText() const {
  return textBetween(std::min(cursor, anchor), std::max(cursor, anchor));
}

void ListPane::selectLine(std::size_t line) {
  const auto at = static_cast<qsizetype>(line) - 1;
  if (at < 0 || at >= lineCount()) return;
  setCursorPosition({at, 0});
  setCursorPosition({at, lines[static_cast<std::size_t>(at)].text.size()}, true);
}

void ListPane::selectAll() {
  anchor = {};
  setCursorPosition(documentEnd(), true);
}

void ListPane::markLine(std::size_t line) {
  if (line == 0 || line > lines.size()) return;
  lines[line - 1].marked = true;
  marked = true;
  viewport()->update();
  margin->update();
}

void ListPane::clearMarks() {
  if (!marked) return;
  for (Line& line : lines) line.marked = false;
  marked = false;
  viewport()->update();
  margin->update();
}

void ListPane::insertText(const QString& text) {
  edit(std::min(cursor, anchor), std::max(cursor, anchor), text);
}

void ListPane::cut() {
  if (!hasSelection()) return;
  copy();
  insertText(QString());
}

void ListPane::copy() const {
  if (hasSelection()) QGuiApplication::clipboard()->setText(selectedText());
}

void ListPane::paste() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (data && data->hasText()) insertText(data->text());
}

void ListPane::undo() { applyUndo(undoStack, redoStack); }

void ListPane::redo() { applyUndo(redoStack, undoStack); }

QMenu* ListPane::createContextMenu() {
  auto* menu = new QMenu(this);
  const auto add = [&](const QString& text, QKeySequence::StandardKey key, bool enabled, auto act) {
    QAction* action = menu->addAction(text, this, act);
    action->setShortcut(key);
    action->setEnabled(enabled);
  };
  add(tr("&Undo"), QKeySequence::Undo, isUndoAvailable(), [this] { undo(); });
  add(tr("&Redo"), QKeySequence::Redo, isRedoAvailable(), [this] { redo(); });
  menu->addSeparator();
  add(tr("Cu&t"), QKeySequence::Cut, hasSelection(), [this] { cut(); });
  add(tr("&Copy"), QKeySequence::Copy, hasSelection(), [this] { copy(); });
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  add(tr("&Paste"), QKeySequence::Paste, data && data->hasText(), [this] { paste(); });
  add(tr("Delete"), QKeySequence::Delete, hasSelection(), [this] { insertText(QString()); });
  menu->addSeparator();
  add(tr("Select All"), QKeySequence::SelectAll, true, [this] { selectAll(); });
  return menu;
}

qsizetype ListPane::offsetOf(Position at) const {
  at = clamp(at);
  qsizetype offset = at.column;
  for (qsizetype i = 0; i < at.line; ++i)
    offset += lines[static_cast<std::size_t>(i)].text.size() + 1;
  return offset;
}

ListPane::Position ListPane::positionAt(qsizetype offset) const {
  for (qsizetype i = 0; i < lineCount(); ++i) {
    const qsizetype size = lines[static_cast<std::size_t>(i)].text.size();
    if (offset <= size) return {i, std::max<qsizetype>(0, offset)};
    offset -= size + 1;
  }
  return documentEnd();
}

QString ListPane::textBetween(Position from, Position to) const {
  const auto line = [this](qsizetype i) -> const QString& {
    return lines[static_cast<std::size_t>(i)].text;
  };
  if (from.line == to.line) return line(from.line).mid(from.column, to.column - from.column);
  qsizetype size = line(from.line).size() - from.column + to.column + (to.line - from.line);
  for (qsizetype i = from.line + 1; i < to.line; ++i) size += line(i).size();
  QString text;
  text.reserve(size);
  text += QStringView(line(from.line)).mid(from.column);
  for (qsizetype i = from.line + 1; i < to.line; ++i) {
    text += u'\n';
    text += line(i);
  }
  text += u'\n';
  text += QStringView(line(to.line)).left(to.column);
  return text;
}

// Puts `text` between `from` and `to`; returns where it ends.
ListPane::Position ListPane::replace(Position from, Position to, Lines added) {
  const auto first = static_cast<std::size_t>(from.line);
  const auto last = static_cast<std::size_t>(to.line) + 1;
  const QString head = lines[first].text.left(from.column);
  const QString tail = lines[last - 1].text.mid(to.column);
  added.front().marked = lines[first].marked;
  added.front().text.prepend(head);
  const Position end{from.line + static_cast<qsizetype>(added.size()) - 1,
                     added.back().text.size()};
  added.back().text.append(tail);

  const std::size_t kept = std::min(added.size(), last - first);
  std::move(added.begin(), added.begin() + static_cast<std::ptrdiff_t>(kept),
            lines.begin() + static_cast<std::ptrdiff_t>(first));
  const auto next = lines.begin() + static_cast<std::ptrdiff_t>(first + kept);
  if (kept < added.size()) {
    lines.insert(next, std::make_move_iterator(added.begin() + static_cast<std::ptrdiff_t>(kept)),
                 std::make_move_iterator(added.end()));
  } else {
    lines.erase(next, lines.begin() + static_cast<std::ptrdiff_t>(last));
  }
  return end;
}

void ListPane::edit(Position from, Position to, QStringView text, bool typing) {
  if (from == to && text.isEmpty()) return;
  // A long paste or drop is split on a worker thread while the pane goes on painting.
  Lines added = text.size() < SPLIT_APART_UNITS
                    ? split(text)
                    : InBackground([&](Progress&) { return split(text); }, [](double) {});
  if (from == Position{} && to == documentEnd() && from != to) {
    replaceLines(std::move(added));
    setCursorPosition(documentEnd());
    return;
  }
  Edit change{.from = from,
              .other = textBetween(from, to),
              .cursorBefore = cursor,
              .anchorBefore = anchor,
              .typing = typing};
  change.units = change.other.size();
  announce(from, change.other, text);
  change.to = replace(from, to, std::move(added));
  cursor = anchor = change.to;
  redoStack.clear();
  Edit* previous = undoStack.empty() ? nullptr : &undoStack.back();
  if (typing && previous && previous->typing && previous->to == from && change.other.isEmpty()) {
    previous->to = change.to;
  } else {
    pushUndo(std::move(change));
  }
  changed();
}

// Tells assistive tools what an edit did, as the toolkit's own text boxes do.
void ListPane::announce(Position at, const QString& removed, QStringView inserted) {
  if (!QAccessible::isActive()) return;
  const auto offset = static_cast<int>(offsetOf(at));
  if (removed.isEmpty()) {
    QAccessibleTextInsertEvent event(this, offset, inserted.toString());
    QAccessible::updateAccessibility(&event);
  } else if (inserted.isEmpty()) {
    QAccessibleTextRemoveEvent event(this, offset, removed);
    QAccessible::updateAccessibility(&event);
  } else {
    QAccessibleTextUpdateEvent event(this, offset, removed, inserted.toString());
    QAccessible::updateAccessibility(&event);
  }
}

void ListPane::pushUndo(Edit change) {
  undoStack.push_back(std::move(change));
  qsizetype units = 0;
  for (const Edit& kept : undoStack) units += kept.units;
  std::size_t dropped = 0;
  while (units > UNDO_UNITS && dropped + 1 < undoStack.size()) units -= undoStack[dropped++].units;
  undoStack.erase(undoStack.begin(), undoStack.begin() + static_cast<std::ptrdiff_t>(dropped));
}

void ListPane::applyUndo(std::vector<Edit>& from, std::vector<Edit>& to) {
  if (from.empty()) return;
  Edit change = std::move(from.back());
  from.pop_back();
  Edit reverse{
      .from = change.from, .cursorBefore = cursor, .anchorBefore = anchor, .whole = change.whole};
  if (change.whole) {
    std::swap(lines, change.otherLines);
    reverse.otherLines = std::move(change.otherLines);
    reverse.units = unitsOf(reverse.otherLines);
    reverse.to = documentEnd();
    marked = std::any_of(lines.begin(), lines.end(), [](const Line& line) { return line.marked; });
  } else {
    reverse.other = textBetween(change.from, change.to);
    reverse.units = reverse.other.size();
    reverse.to = replace(change.from, change.to, split(change.other));
  }
  cursor = clamp(change.cursorBefore);
  anchor = clamp(change.anchorBefore);
  to.push_back(std::move(reverse));
  changed();
}

// A position inside the pane's text, and never between the halves of a pair: text typed there
// would leave two lone surrogates.
ListPane::Position ListPane::clamp(Position at) const {
  at.line = std::clamp<qsizetype>(at.line, 0, lineCount() - 1);
  const QString& text = lines[static_cast<std::size_t>(at.line)].text;
  at.column = std::clamp<qsizetype>(at.column, 0, text.size());
  if (at.column > 0 && at.column < text.size() && text[at.column].isLowSurrogate() &&
      text[at.column - 1].isHighSurrogate()) {
    --at.column;
  }
  return at;
}

ListPane::Position ListPane::documentEnd() const {
  return {lineCount() - 1, lines.back().text.size()};
}

}  // namespace idn
