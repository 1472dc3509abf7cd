#pragma once
#include <QString>
#include <QStringList>
#include <cstddef>
#include <optional>

#include "app/line_list.h"
#include "app/list_pane_caret.h"
#include "app/list_pane_keys.h"
#include "app/list_pane_pointer.h"
#include "app/list_pane_view.h"

class QMenu;

namespace idn {

// A pane of names, one per line, that stays quick at a million lines: it keeps the lines
// itself, and its view shows only the visible ones. It edits like a text box (keys, mouse,
// clipboard, dragged text, undo, input methods, wrapped and right-to-left lines) and marks lines
// that failed to convert.
class ListPane : public PaneView {
  Q_OBJECT

 public:
  using Position = LineList::Position;
  using Line = LineList::Line;
  using Lines = LineList::Lines;

  explicit ListPane(QWidget* parent);
  ~ListPane() override;

  // What the pane holds (list()); every change goes through the pane, which shows it.
  QString toPlainText() const { return model.toPlainText(); }
  // Replaces the text and forgets what undo could bring back.
  void setPlainText(const QString& text);
  // Replaces the whole text as one edit, so undo brings the old text back; the new lines keep
  // their marks.
  void replaceLines(Lines replacement);
  static Lines split(QStringView text) { return LineList::split(text); }
  // Whether the text changed since it was last saved (or set).
  bool isModified() const { return model.isModified(); }
  void setSaved() { model.setSaved(); }

  void setCursorPosition(Position at, bool keepAnchor = false);
  QString selectedText() const { return model.selectedText(); }
  bool hasSelection() const { return model.hasSelection(); }
  // Selects 1-based `line` and shows it.
  void selectLine(std::size_t line);
  void selectAll();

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

 signals:
  void textChanged();
  // Local files dropped onto the pane; dropped text the pane takes itself.
  void filesDropped(const QStringList& paths);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // Every edit of the user's goes through here, to be announced and shown.
  void edit(Position from, Position to, QStringView text, bool typing = false);
  void announce(Position from, Position to, QStringView inserted);
  void changed();
  Position clamp(Position at) const { return model.clamp(at); }
  bool cutsIntoHiddenLine(Position from, Position to) const;

  friend class PaneKeys;     // edits as the user does
  friend class PanePointer;  // the same
  CaretMoves caret{*this};
  PaneKeys keys{*this};
  PanePointer pointer{*this};
};

}  // namespace idn
