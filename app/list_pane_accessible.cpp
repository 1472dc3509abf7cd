/*
 * Answers assistive tools by turning their offsets into the pane's line and column positions, and
 * the pane's positions back into offsets. Qt calls the factory with a widget's class name, gets an
 * adapter for a pane, and reaches its text calls through interface_cast(). The adapter keeps no
 * text or selection of its own, so each answer shows the pane as it is at that moment. Edits all
 * end in replaceText(), which selects a range and has the pane replace it, so they meet the same
 * checks and announcements as a paste.
 */
#include "app/list_pane_accessible.h"

#include <QAccessibleWidget>
#include <algorithm>

#include "app/list_pane.h"

namespace idn {

namespace {

// An editable text, read and written through the pane's own calls. Offsets count UTF-16 units
// of the whole text, a line break between lines.
class ListPaneAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
 public:
  explicit ListPaneAccessible(ListPane* pane)
      : QAccessibleWidget(pane, QAccessible::EditableText) {}

  // The casts matter: each interface is a separate base at its own address inside the object, and
  // a void pointer carries no type to correct it later.
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface) {
      return static_cast<QAccessibleEditableTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
  }

  QString text(QAccessible::Text kind) const override {
    // Builds the whole text on each request; the name, description and other kinds come from the
    // base class.
    if (kind == QAccessible::Value) return pane()->toPlainText();
    return QAccessibleWidget::text(kind);
  }

  // There is one selection at most, index 0; any other index, or no selection, gives 0 and 0. The
  // cursor may stand before the anchor, so the two are sorted: cursor at 2 and anchor at 7 give 2
  // and 7.
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index != 0 || !pane()->hasSelection()) return;
    const ListPane::Position from = std::min(pane()->cursorPosition(), pane()->anchorPosition());
    const ListPane::Position to = std::max(pane()->cursorPosition(), pane()->anchorPosition());
    *start = static_cast<int>(pane()->offsetOf(from));
    *end = static_cast<int>(pane()->offsetOf(to));
  }
  int selectionCount() const override { return pane()->hasSelection() ? 1 : 0; }
  // The pane holds a single selection, so adding one replaces it.
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  // Moving the cursor to where it already stands, without keeping the anchor, drops the selection.
  void removeSelection(int) override { pane()->setCursorPosition(pane()->cursorPosition()); }
  // The anchor goes to `start` and the cursor to `end`, so an `end` before `start` selects
  // backwards. The index is ignored.
  void setSelection(int, int start, int end) override {
    pane()->setCursorPosition(pane()->positionAt(start));
    pane()->setCursorPosition(pane()->positionAt(end), true);
  }
  int cursorPosition() const override {
    return static_cast<int>(pane()->offsetOf(pane()->cursorPosition()));
  }
  void setCursorPosition(int position) override {
    pane()->setCursorPosition(pane()->positionAt(position));
  }
  // Asked on every caret move, so read from the lines asked for, not from a copy of all of them.
  // An end before the start reads to the end, as QString::mid does.
  QString text(int start, int end) const override {
    const ListPane::Position to = end < start ? pane()->documentEnd() : pane()->positionAt(end);
    return pane()->textBetween(pane()->positionAt(start), to);
  }
  // The offset of the document's end is the length, found without asking for the text.
  int characterCount() const override {
    return static_cast<int>(pane()->offsetOf(pane()->documentEnd()));
  }
  // Nothing stands at the end, and the toolkit's own search for a word there never ends.
  QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                       int* end) const override {
    if (offset == -1 || offset == characterCount()) {  // -1 is the toolkit's way to say the end
      *start = *end = characterCount();
      return {};
    }
    return QAccessibleTextInterface::textAtOffset(offset, type, start, end);
  }
  QRect characterRect(int offset) const override {
    const QRect local = pane()->cursorRect(pane()->positionAt(offset));
    return {pane()->mapToGlobal(local.topLeft()), local.size()};
  }
  int offsetAtPoint(const QPoint& point) const override {
    const QPoint local = pane()->viewport()->mapFromGlobal(point);
    // The viewport leaves out the pane's margin, so a point there, like one outside the pane, is
    // over no text and gives -1.
    if (!pane()->viewport()->rect().contains(local)) return -1;
    return static_cast<int>(pane()->offsetOf(pane()->positionAtPoint(local)));
  }
  // Scrolls by moving the cursor, since the pane brings its cursor into view; this also drops the
  // selection.
  void scrollToSubstring(int start, int) override { setCursorPosition(start); }
  QString attributes(int offset, int* start, int* end) const override {
    *start = *end = offset;
    return {};
  }

  void deleteText(int start, int end) override { replaceText(start, end, QString()); }
  void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
  // The selection must be set first, because the pane's insertText() writes over whatever is
  // selected. An insertion at 5 selects 5 to 5, which is empty, and so removes nothing. If the
  // pane refuses the edit, the range stays selected.
  void replaceText(int start, int end, const QString& text) override {
    setSelection(0, start, end);
    pane()->insertText(text);
  }

 private:
  // The cast holds because the factory makes this adapter only for objects it has matched as a
  // ListPane.
  ListPane* pane() const { return static_cast<ListPane*>(widget()); }
};

// The name must match the class with its namespace, so renaming either means changing this string
// too. Qt also tries the names of base classes, so a subclass of the pane is matched as well. Null
// lets Qt go on looking elsewhere.
QAccessibleInterface* listPaneFactory(const QString& className, QObject* object) {
  if (className == QLatin1String("idn::ListPane") && object && object->isWidgetType()) {
    return new ListPaneAccessible(static_cast<ListPane*>(object));
  }
  return nullptr;
}

}  // namespace

void InstallListPaneAccessibility() {
  // A static local is initialized once, even with several callers, so the factory is not
  // registered again for each pane.
  static const bool installed = [] {
    QAccessible::installFactory(listPaneFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace idn
