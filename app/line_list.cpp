/*
 * Holds a list as separate lines and carries out edits, undo, search and marks on them. Text is
 * cut by splitShared() into lines that share one block; edit() puts them in through replace(), or
 * through replaceLines() when the whole text goes, and records an Edit on undoStack. applyUndo()
 * takes an Edit from one stack, applies it and pushes its reverse on the other, so undo and redo
 * are the same code. The list must keep at least one line, because documentEnd() and clamp() read
 * the last one. Positions given to edit() must be in order and inside the text.
 */
#include "app/line_list.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace idn {

namespace {

// Undo keeps at most about this many UTF-16 units of replaced text, and always the last change:
// a million names converted again and again must not pile up their old lists.
constexpr qsizetype UNDO_UNITS = qsizetype{32} << 20;

qsizetype unitsOf(const LineList::Lines& lines) {
  qsizetype units = 0;
  // The extra unit stands for the line break, so even a list of empty lines counts towards the
  // undo budget: "ab" and "" come to 4.
  for (const LineList::Line& line : lines) units += line.text.size() + 1;
  return units;
}

}  // namespace

// A QString of its own would cost each of a million names about as much again as its text.
LineList::Lines LineList::split(QStringView text) { return splitShared(text.toString()); }

LineList::Lines LineList::splitShared(QString block) {
  if (block.isEmpty()) return {Line{}};
  // data() detaches the block if another string shares it, so the nulls written below don't show
  // up in the caller's text.
  char16_t* units = reinterpret_cast<char16_t*>(block.data());
  const qsizetype size = block.size();
  Lines lines;
  // CR LF is counted twice here, so this is an upper bound that spares the vector from growing in
  // the loop.
  lines.reserve(static_cast<std::size_t>(
      std::count_if(units, units + size, [](char16_t c) { return c == u'\n' || c == u'\r'; }) + 1));
  qsizetype begin = 0;
  for (qsizetype j = 0; j < size; ++j) {
    const char16_t c = units[j];
    if (c != u'\n' && c != u'\r') continue;
    units[j] = 0;
    lines.push_back(Line{sharedLine(block, begin, j - begin)});
    // The LF of a CR LF is skipped, or it would end an extra empty line. In "a\r\nb" the CR at 1
    // ends "a", the LF at 2 is passed over, and "b" begins at 3.
    if (c == u'\r' && j + 1 < size && units[j + 1] == u'\n') units[++j] = 0;
    begin = j + 1;
  }
  lines.push_back(Line{sharedLine(block, begin, size - begin)});
  return lines;
}

// Each line holds the block, and the first change to a line copies the line alone out of it.
QString LineList::sharedLine(QString& block, qsizetype from, qsizetype size) {
  QString::DataPointer& data = block.data_ptr();
  if (!data.d_ptr()) return {};
  // The DataPointer built below takes over a reference without adding one, and gives it up when
  // the line dies. Without this ref() the block would be freed while other lines still point into
  // it.
  data.d_ptr()->ref();
  return QString(QString::DataPointer(data.d_ptr(), data.data() + from, size));
}

QString LineList::textBetween(Position from, Position to) const {
  if (from.line == to.line) return lineText(from.line).mid(from.column, to.column - from.column);
  // The last term counts the line breaks. From {0,1} to {2,1} in "abc", "de", "fg" this gives 3 -
  // 1 + 1 + 2 = 5, and the loop adds 2 for "de": the 7 units of "bc\nde\nf".
  qsizetype size = lineText(from.line).size() - from.column + to.column + (to.line - from.line);
  for (qsizetype i = from.line + 1; i < to.line; ++i) size += lineText(i).size();
  QString text;
  text.reserve(size);
  text += QStringView(lineText(from.line)).mid(from.column);
  for (qsizetype i = from.line + 1; i < to.line; ++i) {
    text += u'\n';
    text += lineText(i);
  }
  text += u'\n';
  text += QStringView(lineText(to.line)).left(to.column);
  return text;
}

qsizetype LineList::offsetOf(Position at) const {
  at = clamp(at);
  qsizetype offset = at.column;
  for (qsizetype i = 0; i < at.line; ++i) offset += lineText(i).size() + 1;
  return offset;
}

LineList::Position LineList::positionAt(qsizetype offset) const {
  for (qsizetype i = 0; i < lineCount(); ++i) {
    const qsizetype size = lineText(i).size();
    // An offset equal to the size is the end of this line, before its break. With "ab" and "cd",
    // offset 4 passes the first line as 4 - 3 = 1 and gives {1,1}.
    if (offset <= size) return {i, std::max<qsizetype>(0, offset)};
    offset -= size + 1;
  }
  return documentEnd();
}

// Text typed between the halves of a pair would leave two lone surrogates.
LineList::Position LineList::clamp(Position at) const {
  // The line comes first, since the column's limit is the length of the line arrived at.
  at.line = std::clamp<qsizetype>(at.line, 0, lineCount() - 1);
  const QString& text = lineText(at.line);
  at.column = std::clamp<qsizetype>(at.column, 0, text.size());
  if (at.column > 0 && at.column < text.size() && text[at.column].isLowSurrogate() &&
      text[at.column - 1].isHighSurrogate()) {
    --at.column;
  }
  return at;
}

void LineList::setPlainText(const QString& text) {
  lines = split(text);
  cursor = anchor = {};
  undoStack.clear();
  redoStack.clear();
  marked = false;
  changed();
  // This must follow changed(): the revision still grows, so a view lays the text out again, and
  // then counts as the saved one.
  setSaved();
}

void LineList::replaceLines(Lines replacement) {
  Edit change{.cursorBefore = cursor, .anchorBefore = anchor, .whole = true};
  // Converting a long list again gives the lines it gave before: undo need not hold them twice.
  // The lines it keeps stay where they are, and the new ones, made a moment ago, go.
  change.same = holdsTextOf(replacement);
  if (change.same) {
    // The old marks are not recorded: otherMarks stays empty, so undo gives the lines back
    // unmarked, as the other branch does.
    for (std::size_t i = 0; i < lines.size(); ++i) lines[i].marked = replacement[i].marked;
  } else {
    lines.swap(replacement);
    change.otherLines = std::move(replacement);
    for (Line& line : change.otherLines) line.marked = false;
    change.units = unitsOf(change.otherLines);
  }
  replacement = Lines();
  marked = std::any_of(lines.begin(), lines.end(), [](const Line& line) { return line.marked; });
  change.to = documentEnd();
  cursor = anchor = {};
  redoStack.clear();
  pushUndo(std::move(change));
  changed();
}

void LineList::edit(Position from, Position to, Lines added, bool typing) {
  if (from == to && added.size() == 1 && added.front().text.isEmpty()) return;
  // Replacing everything keeps the old lines themselves rather than one joined text.
  // replaceLines() leaves the cursor at the start, so it is moved to the end afterwards. An empty
  // list has from equal to to and takes the ordinary way.
  if (from == Position{} && to == documentEnd() && from != to) {
    replaceLines(std::move(added));
    cursor = anchor = documentEnd();
    return;
  }
  Edit change{.from = from,
              .other = textBetween(from, to),
              .cursorBefore = cursor,
              .anchorBefore = anchor,
              .typing = typing};
  change.units = change.other.size();
  change.to = replace(from, to, std::move(added));
  cursor = anchor = change.to;
  redoStack.clear();
  Edit* previous = undoStack.empty() ? nullptr : &undoStack.back();
  // A key extends the last edit only if it goes in where that edit ended and replaces nothing.
  // Typing "a" at {0,0} and then "b" at {0,1} leaves one edit up to {0,2}, which a single undo
  // removes.
  if (typing && previous && previous->typing && previous->to == from && change.other.isEmpty()) {
    previous->to = change.to;
  } else {
    pushUndo(std::move(change));
  }
  changed();
}

// Puts `added` between `from` and `to`; returns where it ends.
LineList::Position LineList::replace(Position from, Position to, Lines added) {
  const auto first = static_cast<std::size_t>(from.line);
  const auto last = static_cast<std::size_t>(to.line) + 1;
  // Both ends are copied out before their lines are overwritten. Putting "X", "Y", "Z" from {0,1}
  // to {1,2} in "abc", "def" keeps "a" and "f" and gives "aX", "Y", "Zf", ending at {2,1}.
  const QString head = lines[first].text.left(from.column);
  const QString tail = lines[last - 1].text.mid(to.column);
  added.front().text.prepend(head);
  // Measured after the head is added and before the tail is, so a single added line counts the
  // text in front of it but not the text behind.
  const Position end{from.line + static_cast<qsizetype>(added.size()) - 1,
                     added.back().text.size()};
  added.back().text.append(tail);
  for (Line& line : added) line.marked = false;

  // Lines are overwritten in place as far as both sides reach, so the lines after them shift at
  // most once, by the difference.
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

void LineList::pushUndo(Edit change) {
  undoStack.push_back(std::move(change));
  qsizetype units = 0;
  for (const Edit& kept : undoStack) units += kept.units;
  // The oldest edits go first, and the last stays even if it alone is over the budget.
  std::size_t dropped = 0;
  while (units > UNDO_UNITS && dropped + 1 < undoStack.size()) units -= undoStack[dropped++].units;
  undoStack.erase(undoStack.begin(), undoStack.begin() + static_cast<std::ptrdiff_t>(dropped));
}

void LineList::applyUndo(std::vector<Edit>& from, std::vector<Edit>& to) {
  if (from.empty()) return;
  Edit change = std::move(from.back());
  from.pop_back();
  // The reverse keeps the present cursor, so redo returns to it. It leaves typing false, so later
  // keys start a new edit rather than extend one that was redone.
  Edit reverse{.from = change.from,
               .cursorBefore = cursor,
               .anchorBefore = anchor,
               .whole = change.whole,
               .same = change.same};
  if (change.same) {
    reverse.otherMarks = marks();
    setMarks(change.otherMarks);
    reverse.to = documentEnd();
  } else if (change.whole) {
    std::swap(lines, change.otherLines);
    reverse.otherLines = std::move(change.otherLines);
    reverse.units = unitsOf(reverse.otherLines);
    reverse.to = documentEnd();
    marked = std::any_of(lines.begin(), lines.end(), [](const Line& line) { return line.marked; });
  } else {
    reverse.other = textBetween(change.from, change.to);
    reverse.units = reverse.other.size();
    // The end of the text put back is where the next reversal will cut.
    reverse.to = replace(change.from, change.to, split(change.other));
  }
  // These positions belong to the text just restored, so they are clamped only after it is in
  // place.
  cursor = clamp(change.cursorBefore);
  anchor = clamp(change.anchorBefore);
  to.push_back(std::move(reverse));
  changed();
}

bool LineList::holdsTextOf(const Lines& other) const {
  return std::equal(lines.begin(), lines.end(), other.begin(), other.end(),
                    [](const Line& a, const Line& b) {
                      // Lines that share the same memory are equal without reading their text.
                      return a.text.size() == b.text.size() &&
                             (a.text.constData() == b.text.constData() || a.text == b.text);
                    });
}

std::vector<std::size_t> LineList::marks() const {
  std::vector<std::size_t> at;
  if (!marked) return at;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].marked) at.push_back(i);
  }
  return at;
}

void LineList::setMarks(const std::vector<std::size_t>& at) {
  clearMarks();
  // The indexes come from marks() on a list with as many lines, so each of them exists.
  for (const std::size_t line : at) lines[line].marked = true;
  marked = !at.empty();
}

void LineList::setCursorPosition(Position at, bool keepAnchor) {
  cursor = clamp(at);
  if (!keepAnchor) anchor = cursor;
}

void LineList::selectLine(qsizetype line) {
  if (line < 0 || line >= lineCount()) return;
  setCursorPosition({line, 0});
  // The first call drops the old selection at column 0; this one keeps that anchor and moves only
  // the cursor.
  setCursorPosition({line, lineText(line).size()}, true);
}

void LineList::markLine(std::size_t line) {
  if (line == 0 || line > lines.size()) return;
  lines[line - 1].marked = true;
  marked = true;
}

void LineList::clearMarks() {
  if (!marked) return;
  for (Line& line : lines) line.marked = false;
  marked = false;
}

std::optional<std::pair<LineList::Position, LineList::Position>> LineList::find(
    QStringView text, Qt::CaseSensitivity cs, bool forward) const {
  if (text.isEmpty()) return std::nullopt;
  const qsizetype count = lineCount();
  const Position from = forward ? selectionEnd() : selectionStart();
  // The cursor's line is searched twice: from the selection on, and at the end round to it.
  for (qsizetype step = 0; step <= count; ++step) {
    const qsizetype line = ((from.line + (forward ? step : -step)) % count + count) % count;
    const QString& whole = lineText(line);
    qsizetype at = -1;
    if (forward) {
      at = whole.indexOf(text, step == 0 ? from.column : 0, cs);
      // Back on the first line, only matches that start before the selection's end are new; step 0
      // has tried the rest.
      if (step == count && at >= from.column) at = -1;
    } else if (step == 0) {
      // A backward match must end at or before the selection: from column 5, a text of 2 units may
      // start at 3 at the latest. The test on size matters because lastIndexOf() counts a negative
      // start from the end.
      at = from.column >= text.size() ? whole.lastIndexOf(text, from.column - text.size(), cs) : -1;
    } else {
      at = whole.lastIndexOf(text, -1, cs);
      if (step == count && at + text.size() <= from.column) at = -1;
    }
    if (at >= 0) return std::pair{Position{line, at}, Position{line, at + text.size()}};
  }
  return std::nullopt;
}

std::optional<qsizetype> LineList::nextMark(qsizetype from, bool forward) const {
  if (!marked) return std::nullopt;
  const qsizetype count = lineCount();
  // The last step comes round to `from` itself, so a list's only marked line is found even from
  // that line.
  for (qsizetype step = 1; step <= count; ++step) {
    const qsizetype line = ((from + (forward ? step : -step)) % count + count) % count;
    if (isMarked(line)) return line;
  }
  return std::nullopt;
}

}  // namespace idn
