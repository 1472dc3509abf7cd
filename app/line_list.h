#pragma once
#include <QString>
#include <QStringView>
#include <algorithm>
#include <compare>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace idn {

// What a list pane holds, without the pane: its lines, their marks, the cursor and selection,
// and the edits undo can take back. Tests and worker threads may use it without a widget.
class LineList {
 public:
  // A place between two characters: a line, 0-based, and a UTF-16 offset into it.
  struct Position {
    qsizetype line = 0;
    qsizetype column = 0;
    friend auto operator<=>(const Position&, const Position&) = default;
  };

  // A line as the list holds it; a mark stays with its line until the line itself is edited.
  struct Line {
    QString text;
    bool marked = false;
  };
  using Lines = std::vector<Line>;

  // The lines of `text`, broken where the list core breaks lines: at CR LF, a lone CR or a lone
  // LF. An empty text is one empty line. The lines share one block of memory.
  static Lines split(QStringView text);
  // The lines of `block` as split() breaks them, sharing the block itself; its line breaks become
  // the nulls that end the lines.
  static Lines splitShared(QString block);
  // The `size` units of `block` from `from` on, which a null must follow, sharing the block.
  static QString sharedLine(QString& block, qsizetype from, qsizetype size);

  qsizetype lineCount() const { return static_cast<qsizetype>(lines.size()); }
  const QString& lineText(qsizetype line) const { return at(line).text; }
  bool isMarked(qsizetype line) const { return at(line).marked; }
  // The text, a line break between lines; a final line break gives a final empty line.
  QString toPlainText() const { return textBetween({}, documentEnd()); }
  // Part of toPlainText(), from `from` up to `to`, without the rest of it.
  QString textBetween(Position from, Position to) const;
  Position documentEnd() const { return {lineCount() - 1, lines.back().text.size()}; }
  // Offsets into toPlainText() and back.
  qsizetype offsetOf(Position at) const;
  Position positionAt(qsizetype offset) const;
  // A position inside the text, and never between the halves of a surrogate pair.
  Position clamp(Position at) const;

  // Replaces the text and forgets what undo could bring back; the list counts as saved.
  void setPlainText(const QString& text);
  // Replaces every line as one edit, so undo brings the old ones back; the old lines lose their
  // marks, the new ones keep theirs.
  void replaceLines(Lines replacement);
  // Puts `added` between `from` and `to` and leaves the cursor after it; the lines it touches
  // lose their marks. A run of typed characters is one edit for undo.
  void edit(Position from, Position to, Lines added, bool typing = false);
  void edit(Position from, Position to, QStringView text, bool typing = false) {
    edit(from, to, split(text), typing);
  }
  // Puts `text` in place of the selection.
  void insertText(QStringView text) { edit(selectionStart(), selectionEnd(), text); }
  void undo() { applyUndo(undoStack, redoStack); }
  void redo() { applyUndo(redoStack, undoStack); }
  bool isUndoAvailable() const { return !undoStack.empty(); }
  bool isRedoAvailable() const { return !redoStack.empty(); }

  Position cursorPosition() const { return cursor; }
  Position anchorPosition() const { return anchor; }
  Position selectionStart() const { return std::min(cursor, anchor); }
  Position selectionEnd() const { return std::max(cursor, anchor); }
  bool hasSelection() const { return cursor != anchor; }
  QString selectedText() const { return textBetween(selectionStart(), selectionEnd()); }
  void setCursorPosition(Position at, bool keepAnchor = false);
  // Selects 0-based `line` whole, if it exists.
  void selectLine(qsizetype line);

  // The next place after the selection (or, backwards, before it) where `text` stands, round
  // past either end; nothing if it stands nowhere. Lines are searched one at a time, so a match
  // never runs across a line break.
  std::optional<std::pair<Position, Position>> find(QStringView text, Qt::CaseSensitivity cs,
                                                    bool forward) const;

  // Marks 1-based `line`.
  void markLine(std::size_t line);
  void clearMarks();
  bool hasMarks() const { return marked; }
  // The next marked line after `from` (or before it), round past either end.
  std::optional<qsizetype> nextMark(qsizetype from, bool forward) const;

  // Every change to the text counts, undo included, until the list is saved.
  bool isModified() const { return revision != savedRevision; }
  void setSaved() { savedRevision = revision; }
  // Grows with every change to the text; a view drops what it laid out when it moves.
  std::size_t textRevision() const { return revision; }

 private:
  // One change, kept for undo: the text between `from` and `to` is what the change put there,
  // and `other` the text it replaced (or, once undone, the reverse). A change of the whole text
  // keeps the other lines themselves instead, so undoing a million names costs no copy; one that
  // left the text as it was keeps only where the other lines were marked.
  struct Edit {
    Position from{}, to{};
    QString other{};
    Position cursorBefore{}, anchorBefore{};
    bool typing = false;  // a run of typed characters, which later keys may extend
    bool whole = false;
    bool same = false;  // whole, and the other lines held the text the list holds
    Lines otherLines{};
    std::vector<std::size_t> otherMarks{};  // when `same`
    qsizetype units = 0;  // of text kept, for the undo budget
  };

  const Line& at(qsizetype line) const { return lines[static_cast<std::size_t>(line)]; }
  Position replace(Position from, Position to, Lines added);
  void applyUndo(std::vector<Edit>& from, std::vector<Edit>& to);
  void pushUndo(Edit change);
  void changed() { ++revision; }
  bool holdsTextOf(const Lines& other) const;
  std::vector<std::size_t> marks() const;
  void setMarks(const std::vector<std::size_t>& at);

  Lines lines{Line{}};
  Position cursor, anchor;
  std::vector<Edit> undoStack, redoStack;
  bool marked = false;  // some line holds a mark
  std::size_t revision = 0;
  std::size_t savedRevision = 0;
};

}  // namespace idn
