#pragma once
#include <QStringView>
#include <cstddef>

#include "core/list_options.h"

namespace idn {

class LineList;

// The names that `direction` converts in one line of text, found as names inside text finds
// them: a comment or a plain word is none.
qsizetype NamesInTextLine(QStringView line, Direction direction);

// What one line holds for the status line: in line mode 1 if it holds a name, in text the names
// that `direction` converts.
qsizetype NamesInLine(QStringView line, LineHolds holds, Direction direction);

// What a list holds for the status line, line by line as NamesInLine counts.
qsizetype CountNames(const LineList& list, LineHolds holds, Direction direction);

// A pane's count for the status line, kept until its text changes: the status line is redone
// after every command and typing pause, and a million lines counted anew take a while.
class NameCount {
 public:
  qsizetype of(const LineList& list, LineHolds holds, Direction direction);
  // What a conversion counted of the lines it has just put into `list`.
  void counted(const LineList& list, LineHolds holds, qsizetype names);

 private:
  std::size_t revision = 0;
  LineHolds holds = LineHolds::OneName;
  qsizetype names = -1;  // none kept
};

}  // namespace idn
