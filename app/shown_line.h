#pragma once
#include <QBrush>
#include <QFont>
#include <QString>
#include <QTextLayout>
#include <QTextLine>
#include <utility>
#include <vector>

namespace idn {

// One line of a list pane as it is drawn, and the only way between the line's columns and the
// drawn text's. The drawn text shows each invisible or direction-changing character as a grey
// box and wraps between labels. A line holding right-to-left text is drawn as a left-to-right
// paragraph of isolated labels: its labels then stand in the order of the name's ACE form beside
// it, each keeping its own direction. Such a line's drawn text holds marks the line does not, so
// every column passes through here.
class ShownLine {
 public:
  struct Look {
    QFont font;
    QBrush grey;  // of the boxes
    int width;    // to wrap at
  };
  // What an input method is composing, at a column of the line.
  struct Preedit {
    qsizetype column;
    QString text;
  };

  // Lays out the first `shown` units of `whole`, and a note of what is left.
  ShownLine(const QString& whole, qsizetype shown, const Look& look, const Preedit* preedit);

  const QTextLayout& layout() const { return textLayout; }
  int height() const;

  // A column (past what is shown: its end) as a position in the drawn text, and back.
  int drawn(qsizetype column) const;
  qsizetype column(int drawn) const;
  QTextLine rowOf(qsizetype column) const { return textLayout.lineForTextPosition(drawn(column)); }
  qreal x(qsizetype column) const;

  // The column one cursor place to the left or right as drawn; `column` itself at the line's
  // edge.
  qsizetype left(qsizetype column) const { return visualStep(column, true); }
  qsizetype right(qsizetype column) const { return visualStep(column, false); }
  // The column one character or word on, or back, in the line's own order.
  qsizetype next(qsizetype column, QTextLayout::CursorMode mode) const {
    return logicalStep(column, true, mode);
  }
  qsizetype previous(qsizetype column, QTextLayout::CursorMode mode) const {
    return logicalStep(column, false, mode);
  }
  // The column whose cursor stands nearest to `x` in `row`.
  qsizetype columnAt(const QTextLine& row, qreal x) const;
  // The start and end of the word at a column.
  std::pair<qsizetype, qsizetype> wordAt(qsizetype column) const;

 private:
  QString drawnText(const QString& whole, QList<QTextLayout::FormatRange>& formats,
                    const QBrush& grey);
  void isolateLabels(QString& text);
  bool isCanonical(int drawn) const;
  qsizetype visualStep(qsizetype column, bool left) const;
  qsizetype logicalStep(qsizetype column, bool forward, QTextLayout::CursorMode mode) const;

  QTextLayout textLayout;
  qsizetype shown;
  std::vector<qsizetype> labelStarts;  // columns of the isolated labels; none: drawn as it is
  std::vector<int> marks;              // drawn positions of the marks that isolate them
};

}  // namespace idn
