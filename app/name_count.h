#pragma once
#include <QStringView>

#include "core/list_options.h"

namespace idn {

class LineList;

// The names that `direction` converts in one line of text, found as names inside text finds
// them: a comment or a plain word is none.
qsizetype NamesInTextLine(QStringView line, Direction direction);

// What a list holds for the status line: in line mode the lines that hold a name, in text the
// names that `direction` converts.
qsizetype CountNames(const LineList& list, LineHolds holds, Direction direction);

}  // namespace idn
