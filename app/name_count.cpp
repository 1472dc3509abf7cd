/*
 * Counts the names a list holds, line by line, and keeps the last total so that an unchanged list
 * is not scanned again.
 */
#include "app/name_count.h"

#include <QByteArray>

#include "app/line_list.h"
#include "core/names_in_text.h"
#include "text/name_text.h"

namespace idn {

qsizetype NamesInTextLine(QStringView line, Direction direction) {
  const QByteArray utf8 = line.toUtf8();
  NameFinder finder({utf8.constData(), static_cast<std::size_t>(utf8.size())}, direction);
  qsizetype names = 0;
  for (NameSpan span{}; finder.next(span);) ++names;
  return names;
}

qsizetype NamesInLine(QStringView line, LineHolds holds, Direction direction) {
  // In line mode a line that is not blank counts as 1 however much it holds, without a search.
  if (holds == LineHolds::Text) return NamesInTextLine(line, direction);
  return IsBlankLine({reinterpret_cast<const char16_t*>(line.utf16()),
                      static_cast<std::size_t>(line.size())})
             ? 0
             : 1;
}

qsizetype CountNames(const LineList& list, LineHolds holds, Direction direction) {
  qsizetype names = 0;
  for (qsizetype i = 0; i < list.lineCount(); ++i) {
    names += NamesInLine(list.lineText(i), holds, direction);
  }
  return names;
}

qsizetype NameCount::of(const LineList& list, LineHolds holds, Direction direction) {
  // An empty list's 0 is a kept count like any other; a negative one means none is kept.
  if (names < 0 || revision != list.textRevision() || this->holds != holds) {
    counted(list, holds, CountNames(list, holds, direction));
  }
  return names;
}

void NameCount::counted(const LineList& list, LineHolds holds, qsizetype names) {
  // Read at this moment, so `list` must already hold the counted lines.
  revision = list.textRevision();
  this->holds = holds;
  this->names = names;
}

}  // namespace idn
