#pragma once
#include <QString>
#include <cstddef>
#include <optional>
#include <vector>

#include "app/line_list.h"
#include "core/line_outcome.h"
#include "core/list_options.h"

namespace idn {

class Progress;

// A pane's list converted by the list core, every line tried, as lines for the other pane.
struct PaneConversion {
  // In line mode each failing line stands where it stood, unchanged and marked, so that line N
  // stays beside line N; in text every line comes out, a failing name left as it was, and a
  // line that holds a lone surrogate, which is not text, unchanged and marked.
  LineList::Lines lines;
  std::vector<LineError> errors;
  // Of `lines`, how many stand before the first failing line.
  std::size_t linesBeforeFailure = 0;
  ListCounts counts;
  // What the status line counts of `lines`, as the other pane's names.
  qsizetype names = 0;
  qint64 milliseconds = 0;
};

// Converts the lines of `list` on every CPU, each line handed to the core as it stands, reporting
// to `progress` as the lines come back; nothing once the user asked it to stop. A line that
// `previous` (what the other pane holds) has already in its place shares its text. Run it off
// the window's thread, while neither list can change. Throws ListFileError when memory runs out.
std::optional<PaneConversion> ConvertPane(const LineList& list, const LineList& previous,
                                          const ListOptions& options, Progress& progress);

}  // namespace idn
