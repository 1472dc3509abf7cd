#include "app/name_count.h"

#include <QByteArray>

#include "app/line_list.h"
#include "core/list_conversion.h"
#include "core/names_in_text.h"

namespace idn {

qsizetype NamesInTextLine(QStringView line, Direction direction) {
  const QByteArray utf8 = line.toUtf8();
  NameFinder finder({utf8.constData(), static_cast<std::size_t>(utf8.size())}, direction);
  qsizetype names = 0;
  for (NameSpan span{}; finder.next(span);) ++names;
  return names;
}

qsizetype CountNames(const LineList& list, LineHolds holds, Direction direction) {
  qsizetype names = 0;
  for (qsizetype i = 0; i < list.lineCount(); ++i) {
    const QString& line = list.lineText(i);
    if (holds == LineHolds::Text) {
      names += NamesInTextLine(line, direction);
    } else {
      names += IsBlankLine({reinterpret_cast<const char16_t*>(line.utf16()),
                            static_cast<std::size_t>(line.size())})
                   ? 0
                   : 1;
    }
  }
  return names;
}

}  // namespace idn
