#include "app/form1.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <optional>
#include <string>

#include "batch/list_file.h"

// The icon lives in a static library, whose resources only register when asked to; the macro
// must stand outside any namespace.
static void initResources() { Q_INIT_RESOURCE(form1); }

namespace idn {

namespace {

const QString TITLE = QStringLiteral("IDN List Converter");
const QString UNICODE_FILTER = QStringLiteral("Unicode name lists (*.txt);;All files (*)");
const QString ACE_FILTER = QStringLiteral("ACE name lists (*.txt);;All files (*)");
const QString UNICODE_LOAD_TITLE = QStringLiteral("Load Unicode names");
const QString ACE_LOAD_TITLE = QStringLiteral("Load ACE names");
const QString SAVED_TEXT = QStringLiteral("The list was saved to ");
const QString SAVED_CAPTION = QStringLiteral("List saved");
// A line quoted in a report is cut here, so a runaway line cannot make the box wider than the
// screen.
constexpr qsizetype MAX_QUOTED_LINE = 200;

std::u16string_view view(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

QString toQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

std::string fileName(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The pane's text with a plain line break between its blocks. toPlainText() would also turn
// no-break spaces into plain spaces and a line separator into a break, so neither a saved list
// nor the core's line numbers would match what the pane holds.
QString paneText(const QPlainTextEdit* pane) {
  QString text = pane->document()->toRawText();
  text.replace(QChar::ParagraphSeparator, u'\n');
  return text;
}

std::optional<QString> droppedFile(const QMimeData* data) {
  if (!data || !data->hasUrls() || data->urls().size() != 1) return std::nullopt;
  const QUrl url = data->urls().front();
  if (!url.isLocalFile()) return std::nullopt;
  return url.toLocalFile();
}

bool isActivationKey(const QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<const QKeyEvent*>(event)->key();
  return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

}  // namespace

Form1::Form1() : ownDialogs(std::make_unique<QtDialogs>(this)), dialogs(*ownDialogs) {
  InitializeComponent();
}

Form1::Form1(Dialogs& dialogs) : dialogs(dialogs) { InitializeComponent(); }

Form1::~Form1() = default;

void Form1::InitializeComponent() {
  initResources();
  const QFontMetrics metrics(font());
  scaleX = metrics.averageCharWidth() / 6.0;
  scaleY = metrics.height() / 12.0;
  const auto x = [this](int design) { return qRound(design * scaleX); };
  const auto y = [this](int design) { return qRound(design * scaleY); };

  const auto makeFrame = [this](const char* name, const QString& caption) {
    auto* frame = new QGroupBox(caption, tableLayoutPanel1);
    frame->setObjectName(QString::fromLatin1(name));
    frame->installEventFilter(this);
    return frame;
  };
  const auto makeLink = [&](QGroupBox* frame, const char* name, QPoint at) {
    auto* link = new QLabel(QStringLiteral("<a href=\"load\">Load...</a>"), frame);
    link->setObjectName(QString::fromLatin1(name));
    link->setTextFormat(Qt::RichText);
    // Keyboard access is ours, not the label's: the label would spend a second Tab on picking
    // its link out, and would follow it on Enter only, not on Space.
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    link->setFocusPolicy(Qt::StrongFocus);
    link->setStyleSheet(
        QStringLiteral("QLabel { border: 1px solid transparent; }"
                       "QLabel:focus { border: 1px dotted palette(window-text); }"));
    // Covers the frame's line where it runs behind the link.
    link->setAutoFillBackground(true);
    link->resize(link->sizeHint());
    // Sized to its text, but a font wider than the design's must not push it off the frame: it
    // then keeps the design's right end instead of its left.
    const int designRight = x(at.x() + 41);
    link->move(std::min(x(at.x()), designRight - link->width()), y(at.y()));
    link->installEventFilter(this);
    return link;
  };
  const auto makePane = [&](QGroupBox* frame, const char* name) {
    auto* pane = new QPlainTextEdit(frame);
    pane->setObjectName(QString::fromLatin1(name));
    pane->setTabChangesFocus(true);
    pane->viewport()->installEventFilter(this);
    return pane;
  };
  const auto makeButton = [&](const char* name, const QString& text, int top) {
    auto* button = new QPushButton(text, groupBox3);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(x(10), y(top), x(169), y(31));
    // Enter then presses the focused button, as Space does; no button is the window's default.
    button->setAutoDefault(true);
    return button;
  };

  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(TITLE);
  setWindowIcon(QIcon(QStringLiteral(":/icon.png")));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);

  tableLayoutPanel1 = new QWidget(this);
  tableLayoutPanel1->setObjectName(QStringLiteral("tableLayoutPanel1"));
  auto* windowLayout = new QVBoxLayout(this);
  windowLayout->setContentsMargins(0, 0, 0, 0);
  windowLayout->addWidget(tableLayoutPanel1);

  groupBox1 = makeFrame("groupBox1", QStringLiteral("Unicode names"));
  linkLabel1 = makeLink(groupBox1, "linkLabel1", {144, 1});
  textBox1 = makePane(groupBox1, "textBox1");

  groupBox3 = makeFrame("groupBox3", QStringLiteral("Commands"));
  button1 = makeButton("button1", QStringLiteral("Encode all ->"), 19);
  button2 = makeButton("button2", QStringLiteral("<- Decode all"), 57);
  button3 = makeButton("button3", QStringLiteral("Save left..."), 95);
  button4 = makeButton("button4", QStringLiteral("Save right..."), 133);

  groupBox2 = makeFrame("groupBox2", QStringLiteral("ACE names"));
  linkLabel2 = makeLink(groupBox2, "linkLabel2", {151, 2});
  textBox2 = makePane(groupBox2, "textBox2");

  // Added before their panes, the links still have to be brought in front of them.
  linkLabel1->raise();
  linkLabel2->raise();

  // Two shared columns and a fixed one; each frame keeps 3 design pixels clear on every side.
  tableLayout = new QGridLayout(tableLayoutPanel1);
  tableLayout->setContentsMargins(x(3), y(3), x(3), y(3));
  tableLayout->setHorizontalSpacing(x(6));
  tableLayout->addWidget(groupBox1, 0, 0);
  tableLayout->addWidget(groupBox3, 0, 1);
  tableLayout->addWidget(groupBox2, 0, 2);
  tableLayout->setColumnStretch(0, 1);
  tableLayout->setColumnStretch(1, 1);
  tableLayout->setColumnStretch(2, 0);
  groupBox2->setFixedWidth(x(205 - 6));

  connect(button1, &QPushButton::clicked, this, &Form1::button1_Click);
  connect(button2, &QPushButton::clicked, this, &Form1::button2_Click);
  connect(button3, &QPushButton::clicked, this, &Form1::button3_Click);
  connect(button4, &QPushButton::clicked, this, &Form1::button4_Click);
  connect(linkLabel1, &QLabel::linkActivated, this, &Form1::linkLabel1_LinkClicked);
  connect(linkLabel2, &QLabel::linkActivated, this, &Form1::linkLabel2_LinkClicked);

  setTabOrder(textBox1, linkLabel1);
  setTabOrder(linkLabel1, textBox2);
  setTabOrder(textBox2, linkLabel2);
  setTabOrder(linkLabel2, button1);
  setTabOrder(button1, button2);
  setTabOrder(button2, button3);
  setTabOrder(button3, button4);
  textBox1->setFocus();

  setFixedSize(x(607), y(389));
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && textBox1 && textBox2 &&
      (watched == groupBox1 || watched == groupBox2)) {
    layOutFrame(static_cast<QGroupBox*>(watched));
  } else if (isActivationKey(event) && (watched == linkLabel1 || watched == linkLabel2)) {
    watched == linkLabel1 ? linkLabel1_LinkClicked() : linkLabel2_LinkClicked();
    return true;
  } else if (textBox1 && textBox2 &&
             (watched == textBox1->viewport() || watched == textBox2->viewport())) {
    const auto type = event->type();
    if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) {
      auto* drop = static_cast<QDropEvent*>(event);
      // Anything but one file is left to the pane, which takes dropped text itself.
      const std::optional<QString> path = droppedFile(drop->mimeData());
      if (!path) return false;
      drop->acceptProposedAction();
      if (type == QEvent::Drop) {
        QPlainTextEdit* pane = watched == textBox1->viewport() ? textBox1 : textBox2;
        guarded([&] { loadFile(pane, *path); });
      }
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Docks the frame's pane below its caption band, 3 design pixels in from the other sides.
void Form1::layOutFrame(QGroupBox* frame) {
  QPlainTextEdit* pane = frame == groupBox1 ? textBox1 : textBox2;
  const int left = qRound(3 * scaleX);
  const int top = qRound(17 * scaleY);
  const int bottom = qRound(3 * scaleY);
  pane->setGeometry(left, top, frame->width() - 2 * left, frame->height() - top - bottom);
}

template <typename Command>
void Form1::guarded(Command command) {
  try {
    command();
  } catch (const std::exception& error) {
    report(QString::fromUtf8(error.what()));
  }
}

void Form1::button1_Click() {
  guarded([this] { convertAll(textBox1, textBox2, EncodeList); });
}

void Form1::button2_Click() {
  guarded([this] { convertAll(textBox2, textBox1, DecodeList); });
}

void Form1::button3_Click() {
  guarded([this] { save(textBox1, UNICODE_FILTER); });
}

void Form1::button4_Click() {
  guarded([this] { save(textBox2, ACE_FILTER); });
}

void Form1::linkLabel1_LinkClicked() {
  guarded([this] { load(textBox1, UNICODE_LOAD_TITLE, UNICODE_FILTER); });
}

void Form1::linkLabel2_LinkClicked() {
  guarded([this] { load(textBox2, ACE_LOAD_TITLE, ACE_FILTER); });
}

void Form1::convertAll(QPlainTextEdit* source, QPlainTextEdit* target,
                       ListResult (*convert)(std::u16string_view)) {
  const QString text = paneText(source);
  const ListResult result = convert(view(text));
  // One update for the whole list: appending name by name makes 100,000 names crawl.
  target->setPlainText(toQString(result.text));
  if (!result.error) return;

  const LineError& error = *result.error;
  // The core breaks lines where the pane breaks blocks, so line n is block n - 1.
  QTextCursor cursor(source->document()->findBlockByNumber(static_cast<int>(error.number - 1)));
  cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  source->setTextCursor(cursor);
  source->ensureCursorVisible();
  source->setFocus();

  QString line = toQString(error.text);
  if (line.size() > MAX_QUOTED_LINE) line = line.left(MAX_QUOTED_LINE) + QStringLiteral("...");
  report(QStringLiteral("Line %1 could not be converted: %2\n\n%3")
             .arg(QString::number(error.number), line, QString::fromStdString(error.message)));
}

void Form1::load(QPlainTextEdit* pane, const QString& title, const QString& filter) {
  const std::optional<QString> path = dialogs.openFile(title, filter);
  if (path) loadFile(pane, *path);
}

void Form1::loadFile(QPlainTextEdit* pane, const QString& path) {
  // Read whole before the pane changes, so a file that fails leaves the pane as it was.
  const std::u16string text = ReadListFile(fileName(path));
  pane->setPlainText(toQString(text));
}

void Form1::save(QPlainTextEdit* pane, const QString& filter) {
  const std::optional<QString> path = dialogs.saveFile(filter);
  if (!path) return;
  const QString text = paneText(pane);
  WriteListFile(fileName(*path), view(text));
  dialogs.information(SAVED_TEXT + QFileInfo(*path).absoluteFilePath(), SAVED_CAPTION);
}

void Form1::report(const QString& message) {
  if (dialogs.continueAfterError(message)) return;
  close();
  QCoreApplication::quit();
}

}  // namespace idn
