#pragma once
#include <Qt>
#include <optional>

#include "app/list_pane_view.h"

namespace idn {

// Where the keys take a pane's cursor, as its lines are drawn: by characters and words, by
// visual rows and pages, to a row's or the list's ends.
class CaretMoves {
 public:
  using Position = PaneView::Position;

  explicit CaretMoves(const PaneView& view) : view(view) {}

  // Where a movement key takes the cursor; the cursor itself for any other key.
  Position moved(int key, Qt::KeyboardModifiers modifiers) const;
  qsizetype stepped(Position at, bool forward) const;
  // Up and Down keep the cursor's x once they set out; anything else sets out anew.
  void reset() { verticalX.reset(); }

 private:
  Position visualLineMove(Position at, int lines) const;

  const PaneView& view;
  mutable std::optional<qreal> verticalX;  // where Up and Down keep the cursor, once moving
};

}  // namespace idn
