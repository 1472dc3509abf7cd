#pragma once
#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QString>
#include <QStringList>
#include <QTextLayout>
#include <cstddef>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QMenu;
class QMimeData;

namespace idn {

// A pane of names, one per line, that stays quick at a million lines: it keeps the lines
// itself and lays out and paints only the visible ones. It edits like a text box (keys, mouse,
// clipboard, dragged text, undo, input methods, wrapped and right-to-left lines), numbers its
// lines in a margin, and marks lines that failed to convert.
class ListPane : public QAbstractScrollArea {
  Q_OBJECT

 public:
  // A place between two characters: a line, 0-based, and a UTF-16 offset into it.
  struct Position {
    qsizetype line = 0;
    qsizetype column = 0;
    friend auto operator<=>(const Position&, const Position&) = default;
  };

  // A line as the pane holds it; a mark moves with its line while the user edits around it.
  struct Line {
    QString text;
    bool marked = false;
  };
  using Lines = std::vector<Line>;

  explicit ListPane(QWidget* parent);
  ~ListPane() override;

  // The text, a line break between lines; a final line break gives a final empty line.
  QString toPlainText() const;
  // Replaces the text and forgets what undo could bring back.
  void setPlainText(const QString& text);
  // Replaces the whole text as one edit, so undo brings the old text back; drops every mark.
  void replaceLines(Lines replacement);
  // The lines of `text`, broken where the list core breaks lines: at CR LF, a lone CR or a lone
  // LF. Touches no pane, so a worker thread may split a long text.
  static Lines split(QStringView text);
  qsizetype lineCount() const { return static_cast<qsizetype>(lines.size()); }
  QString lineText(qsizetype line) const { return lines[static_cast<std::size_t>(line)].text; }

  Position cursorPosition() const { return cursor; }
  Position anchorPosition() const { return anchor; }
  void setCursorPosition(Position at, bool keepAnchor = false);
  QString selectedText() const;
  bool hasSelection() const { return cursor != anchor; }
  // Selects 1-based `line` and shows it.
  void selectLine(std::size_t line);
  void selectAll();
  void ensureCursorVisible();

  // Marks 1-based `line`; F8 and Shift+F8 move between marked lines.
  void markLine(std::size_t line);
  void clearMarks();

  void insertText(const QString& text);  // in place of the selection, as typing does
  void cut();
  void copy() const;
  void paste();
  void undo();
  void redo();
  bool isUndoAvailable() const { return !undoStack.empty(); }
  bool isRedoAvailable() const { return !redoStack.empty(); }
  // The actions of the context menu, for the caller to show and then delete.
  QMenu* createContextMenu();

  // Offsets into toPlainText() and back, for accessibility.
  qsizetype offsetOf(Position at) const;
  Position positionAt(qsizetype offset) const;
  // Part of toPlainText(), from `from` up to `to`, without the rest of it.
  QString textBetween(Position from, Position to) const;
  Position documentEnd() const;
  // The first visual line's rectangle of a position's character, in the pane's coordinates.
  QRect cursorRect(Position at) const;
  // The position nearest to a point of the viewport.
  Position positionAtPoint(QPoint viewportPoint) const;

 signals:
  void textChanged();
  // Local files dropped onto the pane; dropped text the pane takes itself.
  void filesDropped(const QStringList& paths);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  class Margin;

  // One change, kept for undo: the text between `from` and `to` is what the change put there,
  // and `other` the text it replaced (or, once undone, the reverse). A change of the whole text
  // keeps the other lines themselves instead, so undoing a million names costs no copy.
  struct Edit {
    Position from{}, to{};
    QString other{};
    Position cursorBefore{}, anchorBefore{};
    bool typing = false;  // a run of typed characters, which later keys may extend
    bool whole = false;
    Lines otherLines{};
    qsizetype units = 0;  // of text kept, for the undo budget
  };

  // The text model.
  Position replace(Position from, Position to, Lines added);
  void edit(Position from, Position to, QStringView text, bool typing = false);
  void applyUndo(std::vector<Edit>& from, std::vector<Edit>& to);
  void pushUndo(Edit change);
  void announce(Position at, const QString& removed, QStringView inserted);
  void changed();
  Position clamp(Position at) const;

  // The view.
  QTextLayout& layoutOf(qsizetype line) const;
  int lineHeight(qsizetype line) const;
  qsizetype shownUnits(qsizetype line) const;
  int shownColumn(Position at) const;
  qsizetype stepped(Position at, bool forward) const;
  int wrapWidth() const;
  int marginWidth() const;
  int firstLine() const;
  qsizetype topFitting(qsizetype end, int room) const;
  int shownTop(qsizetype line) const;
  void updateScrollBars();
  void paintMargin(QPaintEvent* event);
  Position moved(int key, Qt::KeyboardModifiers modifiers) const;
  Position visualLineMove(Position at, int lines) const;
  void moveToMark(bool forward);
  void restartBlink();

  Lines lines{Line{}};
  Position cursor, anchor;
  std::vector<Edit> undoStack, redoStack;
  QString preedit;  // what an input method is composing, shown at the cursor
  int preeditCursor = 0;
  bool marked = false;  // some line holds a mark
  bool cursorShown = true;
  QBasicTimer blink;
  QPoint pressPoint;  // where a press on the selection may start a drag
  bool maybeDrag = false;
  std::optional<Position> dropCaret;
  mutable std::optional<qreal> verticalX;  // where Up and Down keep the cursor, once moving
  QWidget* margin;                         // a Margin
  // Layouts of the lines painted lately; any edit or resize drops them all.
  mutable std::unordered_map<qsizetype, std::unique_ptr<QTextLayout>> layouts;
};

}  // namespace idn
