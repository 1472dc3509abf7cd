#pragma once
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <cstddef>

namespace idn {

// A pane of names, one per line: the text box with a line-number margin, marks on lines that
// failed to convert, and a whole-text replacement that the user can undo.
class ListPane : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit ListPane(QWidget* parent);

  // The text as the pane holds it, a plain line break between its lines. toPlainText() would
  // also turn no-break spaces into plain spaces and a line separator into a break, so neither a
  // saved list nor the core's line numbers would match what the pane shows.
  QString text() const;
  // Replaces the whole text as one edit, so Ctrl+Z brings the old text back.
  void replaceText(const QString& text);

  // Marks 1-based `line`; F8 and Shift+F8 move between marked lines.
  void markLine(std::size_t line);
  void clearMarks();
  // Selects 1-based `line` and shows it.
  void selectLine(std::size_t line);

  int marginWidth() const;

 signals:
  // Local files dropped onto the pane; dropped text the pane takes itself.
  void filesDropped(const QStringList& paths);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  class Margin;
  friend class Margin;

  void paintMargin(QPaintEvent* event);
  void updateMargin(const QRect& rect, int dy);
  void moveToMark(bool forward);

  Margin* margin;
  bool marked = false;  // some line holds a mark
};

}  // namespace idn
