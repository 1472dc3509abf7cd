#pragma once
#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTextLayout>
#include <cstddef>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "app/line_list.h"
#include "app/shown_line.h"

class QMenu;
class QPainter;
class QMimeData;

namespace idn {

// A pane of names, one per line, that stays quick at a million lines: it keeps the lines
// itself and lays out and paints only the visible ones. It edits like a text box (keys, mouse,
// clipboard, dragged text, undo, input methods, wrapped and right-to-left lines), numbers its
// lines in a margin, and marks lines that failed to convert.
class ListPane : public QAbstractScrollArea {
  Q_OBJECT

 public:
  using Position = LineList::Position;
  using Line = LineList::Line;
  using Lines = LineList::Lines;

  explicit ListPane(QWidget* parent);
  ~ListPane() override;

  // What the pane holds; every change goes through the pane, which shows it.
  const LineList& list() const { return model; }
  QString toPlainText() const { return model.toPlainText(); }
  // Replaces the text and forgets what undo could bring back.
  void setPlainText(const QString& text);
  // Replaces the whole text as one edit, so undo brings the old text back; the new lines keep
  // their marks.
  void replaceLines(Lines replacement);
  static Lines split(QStringView text) { return LineList::split(text); }
  qsizetype lineCount() const { return model.lineCount(); }
  QString lineText(qsizetype line) const { return model.lineText(line); }
  // Whether the text changed since it was last saved (or set).
  bool isModified() const { return model.isModified(); }
  void setSaved() { model.setSaved(); }

  Position cursorPosition() const { return model.cursorPosition(); }
  Position anchorPosition() const { return model.anchorPosition(); }
  void setCursorPosition(Position at, bool keepAnchor = false);
  QString selectedText() const { return model.selectedText(); }
  bool hasSelection() const { return model.hasSelection(); }
  // Selects 1-based `line` and shows it.
  void selectLine(std::size_t line);
  void selectAll();
  void ensureCursorVisible();

  // Selects and shows the next place where `text` stands (backwards: the one before), round
  // past either end; false if it stands nowhere.
  bool find(QStringView text, Qt::CaseSensitivity cs, bool forward);

  // Marks 1-based `line`; F8 and Shift+F8 move between marked lines.
  void markLine(std::size_t line);
  void clearMarks();

  void insertText(const QString& text);  // in place of the selection, as typing does
  void cut();
  void copy() const;
  void paste();
  void undo();
  void redo();
  bool isUndoAvailable() const { return model.isUndoAvailable(); }
  bool isRedoAvailable() const { return model.isRedoAvailable(); }
  // The actions of the context menu, for the caller to show and then delete.
  QMenu* createContextMenu();

  // Offsets into toPlainText() and back, for accessibility.
  qsizetype offsetOf(Position at) const { return model.offsetOf(at); }
  Position positionAt(qsizetype offset) const { return model.positionAt(offset); }
  QString textBetween(Position from, Position to) const { return model.textBetween(from, to); }
  Position documentEnd() const { return model.documentEnd(); }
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
  void wheelEvent(QWheelEvent* event) override;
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

  // Every edit of the user's goes through here, to be announced and shown.
  void edit(Position from, Position to, QStringView text, bool typing = false);
  void announce(Position from, Position to, QStringView inserted);
  void changed();
  Position clamp(Position at) const { return model.clamp(at); }

  // The view.
  const ShownLine& shownLine(qsizetype line) const;
  int lineHeight(qsizetype line) const { return shownLine(line).height(); }
  qsizetype shownUnits(qsizetype line) const;
  bool isShownWhole(qsizetype line) const;
  bool cutsIntoHiddenLine(Position from, Position to) const;
  qsizetype stepped(Position at, bool forward) const;
  int wrapWidth() const;
  int marginWidth() const;

  // Scrolling, by visual rows: a line taller than the pane is seen row by row.
  struct ScrollPlace {
    qsizetype line = 0;
    int offset = 0;  // pixels from the line's top to the pane's
    friend auto operator<=>(const ScrollPlace&, const ScrollPlace&) = default;
  };
  int shownTop(qsizetype line) const;
  void updateScrollBars();
  void scrollTo(ScrollPlace place);
  void scrollByRows(int rows);
  ScrollPlace above(qsizetype line, int y, int room) const;
  ScrollPlace lastTop() const;
  void countRows();
  qsizetype rowsOf(qsizetype line) const;
  int scrollValue(ScrollPlace place) const;
  int pageRows() const;
  void paintMargin(QPaintEvent* event);
  void paintSelectedBreak(QPainter& painter, const QTextLayout& layout, qreal y) const;
  Position moved(int key, Qt::KeyboardModifiers modifiers) const;
  Position visualLineMove(Position at, int lines) const;
  void moveToMark(bool forward);
  void restartBlink();

  LineList model;
  QString preedit;  // what an input method is composing, shown at the cursor
  int preeditCursor = 0;
  bool cursorShown = true;
  QBasicTimer blink;
  QPoint pressPoint;               // where a press on the selection may start a drag
  QElapsedTimer sinceDoubleClick;  // a press soon after a double click, at its place, is a third
  QPoint doubleClickPoint;
  bool maybeDrag = false;
  std::optional<Position> dropCaret;
  mutable std::optional<qreal> verticalX;  // where Up and Down keep the cursor, once moving
  QWidget* margin;                         // a Margin
  ScrollPlace top;                         // what stands at the pane's top
  bool settingScrollBar = false;           // its value follows `top`, not the other way
  int wheelAngle = 0;                      // of a wheel turned less than a step
  std::vector<qsizetype> rowStarts{0, 1};  // the scroll bar's count of rows before each line
  // Layouts of the lines painted lately; any edit or resize drops them all.
  mutable std::unordered_map<qsizetype, std::unique_ptr<ShownLine>> layouts;
};

}  // namespace idn
