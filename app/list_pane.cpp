// The pane's text: edits shown and announced, the clipboard, marks.
#include "app/list_pane.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <algorithm>

#include "app/background.h"
#include "app/list_pane_accessible.h"

namespace idn {

namespace {

// Text at least this long is split into lines off the window's thread.
constexpr qsizetype SPLIT_APART_UNITS = qsizetype{1} << 20;

}  // namespace

// Installing accessibility first puts the factory in place before a tool can ask about this pane;
// later panes find it already there.
ListPane::ListPane(QWidget* parent) : PaneView(parent) {
  InstallListPaneAccessibility();
  setFocusPolicy(Qt::StrongFocus);
  // Without this attribute Qt sends the widget no input method events, so composed text would not
  // reach inputMethodEvent().
  setAttribute(Qt::WA_InputMethodEnabled);
  setInputMethodHints(Qt::ImhMultiLine);
  setAcceptDrops(true);
  // The viewport covers the text, and a scroll area hands its own drag handlers the drag events
  // that arrive there.
  viewport()->setAcceptDrops(true);
}

ListPane::~ListPane() = default;

// Runs after each change to the model's text made here. The x that Up and Down keep is dropped
// first, since it belongs to the old text, and textChanged goes out last, when the pane has
// already been refreshed.
void ListPane::changed() {
  caret.reset();
  refresh();
  if (hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
  emit textChanged();
}

// Nothing compares the old text with the new, so textChanged is emitted even when they are equal.
void ListPane::setPlainText(const QString& text) {
  model.setPlainText(text);
  changed();
}

void ListPane::replaceLines(Lines replacement) {
  model.replaceLines(std::move(replacement));
  changed();
}

// The model moves first, because the accessibility event and the scrolling both read the cursor
// back from it. Without keepAnchor the selection collapses to the new place. The x kept by `caret`
// is not reset here, only in changed().
void ListPane::setCursorPosition(Position at, bool keepAnchor) {
  model.setCursorPosition(at, keepAnchor);
  if (QAccessible::isActive()) {
    QAccessibleTextCursorEvent event(this, static_cast<int>(offsetOf(cursorPosition())));
    QAccessible::updateAccessibility(&event);
  }
  ensureCursorVisible();
  restartBlink();
  viewport()->update();
  if (hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
}

void ListPane::selectLine(std::size_t line) {
  const auto at = static_cast<qsizetype>(line) - 1;
  if (at < 0 || at >= lineCount()) return;
  setCursorPosition({at, 0});
  setCursorPosition({at, model.lineText(at).size()}, true);
}

void ListPane::selectAll() {
  // Sent straight to the model, so that the passing stop at the start is neither announced nor
  // scrolled to; only the move to the end is.
  model.setCursorPosition({});
  setCursorPosition(documentEnd(), true);
}

bool ListPane::find(QStringView text, Qt::CaseSensitivity cs, bool forward) {
  const auto found = model.find(text, cs, forward);
  if (!found) return false;
  // The first call drops the anchor where the match starts and the second stretches the selection
  // to its end, so the cursor finishes after the match. With no match, the old selection stays.
  setCursorPosition(found->first);
  setCursorPosition(found->second, true);
  return true;
}

void ListPane::markLine(std::size_t line) {
  model.markLine(line);
  updateAll();
}

void ListPane::clearMarks() {
  // Leaving early spares a full update when there is nothing to clear.
  if (!model.hasMarks()) return;
  model.clearMarks();
  updateAll();
}

// With empty text this deletes the selection; with no selection either, edit() returns without a
// change.
void ListPane::insertText(const QString& text) {
  edit(model.selectionStart(), model.selectionEnd(), text);
}

void ListPane::cut() {
  if (!hasSelection()) return;
  // The copy has to come first, as the edit takes away the selection it reads.
  copy();
  insertText(QString());
}

void ListPane::copy() const {
  if (hasSelection()) QGuiApplication::clipboard()->setText(selectedText());
}

void ListPane::paste() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  // Goes through insertText(), so the pasted text replaces the selection and a long one is split
  // in the background.
  if (data && data->hasText()) insertText(data->text());
}

// Works on the model directly and not through edit(), so neither the hidden line check nor
// announce() runs; changed() still refreshes the pane. redo() does the same.
void ListPane::undo() {
  if (!isUndoAvailable()) return;
  model.undo();
  changed();
}

void ListPane::redo() {
  if (!isRedoAvailable()) return;
  model.redo();
  changed();
}

// What is enabled is settled once, from the selection, undo state and clipboard at the time of the
// call, so build a new menu for each showing. The pane is the menu's parent and deletes it at the
// latest when it is itself destroyed.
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

void ListPane::edit(Position from, Position to, QStringView text, bool typing) {
  // `from` must not come after `to`. An edit that neither removes nor adds anything stops here, so
  // it leaves no undo step and emits no textChanged.
  if (from == to && text.isEmpty()) return;
  if (cutsIntoHiddenLine(from, to)) return QApplication::beep();
  // A long paste or drop is split on a worker thread while the pane goes on painting.
  Lines added = text.size() < SPLIT_APART_UNITS
                    ? split(text)
                    : InBackground([&](Progress&) { return split(text); }, [](double) {});
  // Must come before the model's edit: announce() reads the removed text and the offset from the
  // model as it still stands.
  announce(from, to, text);
  model.edit(from, to, std::move(added), typing);
  changed();
}

// A line too long to show whole is not edited here: text typed into it would land where the
// cursor does not show. An edit may still take it away whole, or replace it whole.
bool ListPane::cutsIntoHiddenLine(Position from, Position to) const {
  const bool fromInside =
      !isShownWhole(from.line) &&
      !(from.column == 0 && (to.line > from.line || to.column == lineText(from.line).size()));
  const bool toInside = !isShownWhole(to.line) && !(to.column == lineText(to.line).size() &&
                                                    (from.line < to.line || from.column == 0));
  return fromInside || toInside;
}

// Tells assistive tools what an edit did, as the toolkit's own text boxes do.
void ListPane::announce(Position from, Position to, QStringView inserted) {
  // Skips building the strings, which may be long, when no assistive tool is listening.
  if (!QAccessible::isActive()) return;
  const auto offset = static_cast<int>(offsetOf(from));
  const QString removed = model.textBetween(from, to);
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

}  // namespace idn
