#pragma once
#include <QVariant>
#include <Qt>
#include <optional>

#include "app/line_list.h"

class QInputMethodEvent;
class QKeyEvent;

namespace idn {

class ListPane;

// What a pane does with keys and input methods: the editing keys it takes before any shortcut of
// the window, typing, deleting, moving the cursor, F8 between marked lines, and what an input
// method composes or asks about.
class PaneKeys {
 public:
  using Position = LineList::Position;

  explicit PaneKeys(ListPane& pane) : pane(pane) {}

  // Whether the pane takes the key of a ShortcutOverride before the window's shortcuts.
  static bool takesFirst(QKeyEvent* event);
  // False if the key is none of the pane's, for the toolkit to handle.
  bool press(QKeyEvent* event);
  void inputMethod(QInputMethodEvent* event);
  // Nothing for a query the pane leaves to the toolkit.
  std::optional<QVariant> inputMethodQuery(Qt::InputMethodQuery query) const;

 private:
  void moveToMark(bool forward);

  ListPane& pane;
};

}  // namespace idn
