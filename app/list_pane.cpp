#include "app/list_pane.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>
#include <QUrl>
#include <algorithm>

namespace idn {

namespace {

// A mark lives in the block itself, so it moves with its line while the user edits around it,
// and painting it costs only the visible lines.
constexpr int MARKED = 1;

QColor markColor(const QPalette& palette) {
  QColor color = palette.color(QPalette::Base);
  // Unmistakably red on a light base and on a dark one.
  return QColor::fromRgbF(1, 0, 0, color.lightnessF() > 0.5 ? 0.18f : 0.35f);
}

QStringList localFiles(const QMimeData* data) {
  if (!data || !data->hasUrls()) return {};
  QStringList paths;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) return {};
    paths << url.toLocalFile();
  }
  return paths;
}

}  // namespace

class ListPane::Margin : public QWidget {
 public:
  explicit Margin(ListPane* pane) : QWidget(pane), pane(pane) {}
  QSize sizeHint() const override { return {pane->marginWidth(), 0}; }

 protected:
  void paintEvent(QPaintEvent* event) override { pane->paintMargin(event); }

 private:
  ListPane* pane;
};

ListPane::ListPane(QWidget* parent) : QPlainTextEdit(parent), margin(new Margin(this)) {
  connect(this, &QPlainTextEdit::blockCountChanged, this,
          [this] { setViewportMargins(marginWidth(), 0, 0, 0); });
  connect(this, &QPlainTextEdit::updateRequest, this, &ListPane::updateMargin);
  setViewportMargins(marginWidth(), 0, 0, 0);
}

QString ListPane::text() const {
  QString text = document()->toRawText();
  text.replace(QChar::ParagraphSeparator, u'\n');
  return text;
}

void ListPane::replaceText(const QString& text) {
  QTextCursor cursor(document());
  cursor.select(QTextCursor::Document);
  cursor.insertText(text);
  marked = false;
  setTextCursor(QTextCursor(document()));
}

void ListPane::markLine(std::size_t line) {
  QTextBlock block = document()->findBlockByNumber(static_cast<int>(line - 1));
  if (!block.isValid()) return;
  block.setUserState(MARKED);
  marked = true;
  viewport()->update();
  margin->update();
}

void ListPane::clearMarks() {
  if (!marked) return;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    block.setUserState(-1);
  }
  marked = false;
  viewport()->update();
  margin->update();
}

void ListPane::selectLine(std::size_t line) {
  QTextCursor cursor(document()->findBlockByNumber(static_cast<int>(line - 1)));
  cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  setTextCursor(cursor);
  ensureCursorVisible();
}

int ListPane::marginWidth() const {
  int digits = 1;
  for (int count = std::max(1, blockCount()); count >= 10; count /= 10) ++digits;
  return fontMetrics().horizontalAdvance(u'9') * digits + 2 * fontMetrics().averageCharWidth();
}

void ListPane::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  const QRect contents = contentsRect();
  margin->setGeometry(contents.left(), contents.top(), marginWidth(), contents.height());
}

void ListPane::paintEvent(QPaintEvent* event) {
  if (marked) {
    QPainter painter(viewport());
    const QColor color = markColor(palette());
    const QPointF offset = contentOffset();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
      const QRectF bounds = blockBoundingGeometry(block).translated(offset);
      if (bounds.top() > event->rect().bottom()) break;
      if (block.userState() == MARKED) {
        painter.fillRect(QRectF(0, bounds.top(), viewport()->width(), bounds.height()), color);
      }
    }
  }
  QPlainTextEdit::paintEvent(event);
}

// Numbers stand on the first visual line of each line, so a wrapped name reads as one name.
void ListPane::paintMargin(QPaintEvent* event) {
  QPainter painter(margin);
  painter.fillRect(event->rect(), palette().color(QPalette::Window));
  const int height = fontMetrics().height();
  const int right = margin->width() - fontMetrics().averageCharWidth();
  const QPointF offset = contentOffset();
  for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
    const int top = qRound(blockBoundingGeometry(block).translated(offset).top());
    if (top > event->rect().bottom()) break;
    if (!block.isVisible()) continue;
    const bool isMarked = block.userState() == MARKED;
    QFont font = this->font();
    font.setBold(isMarked);
    painter.setFont(font);
    painter.setPen(isMarked ? QColor(Qt::red) : palette().color(QPalette::PlaceholderText));
    painter.drawText(0, top, right, height, Qt::AlignRight | Qt::AlignVCenter,
                     QString::number(block.blockNumber() + 1));
  }
}

void ListPane::updateMargin(const QRect& rect, int dy) {
  if (dy) {
    margin->scroll(0, dy);
  } else {
    margin->update(0, rect.y(), margin->width(), rect.height());
  }
}

void ListPane::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F8 && (event->modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier) {
    moveToMark(!(event->modifiers() & Qt::ShiftModifier));
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

// From the cursor's line to the next marked one, round past either end.
void ListPane::moveToMark(bool forward) {
  if (!marked) return;
  const QTextBlock start = textCursor().block();
  QTextBlock block = start;
  do {
    block = forward ? block.next() : block.previous();
    if (!block.isValid()) block = forward ? document()->firstBlock() : document()->lastBlock();
    if (block.userState() == MARKED) {
      selectLine(static_cast<std::size_t>(block.blockNumber()) + 1);
      return;
    }
  } while (block != start);
}

void ListPane::dragEnterEvent(QDragEnterEvent* event) {
  if (localFiles(event->mimeData()).isEmpty()) return QPlainTextEdit::dragEnterEvent(event);
  event->acceptProposedAction();
}

void ListPane::dragMoveEvent(QDragMoveEvent* event) {
  if (localFiles(event->mimeData()).isEmpty()) return QPlainTextEdit::dragMoveEvent(event);
  event->acceptProposedAction();
}

void ListPane::dropEvent(QDropEvent* event) {
  const QStringList paths = localFiles(event->mimeData());
  if (paths.isEmpty()) return QPlainTextEdit::dropEvent(event);
  event->acceptProposedAction();
  emit filesDropped(paths);
}

}  // namespace idn
