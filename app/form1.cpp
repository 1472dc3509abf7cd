#include "app/form1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "app/list_pane.h"
#include "app/pane_frame.h"

// The icon lives in a static library, whose resources only register when asked to; the macro
// must stand outside any namespace.
static void initResources() { Q_INIT_RESOURCE(form1); }

namespace idn {

namespace {

const QString TITLE = QStringLiteral("IDN List Converter");
// Counting the names of a long list on every key would slow typing; counting once typing
// pauses keeps the status line close enough.
constexpr int COUNT_DELAY_MS = 250;

}  // namespace

Form1::Form1() : ownDialogs(std::make_unique<QtDialogs>(this)), dialogs(*ownDialogs) {
  InitializeComponent();
}

Form1::Form1(Dialogs& dialogs) : dialogs(dialogs) { InitializeComponent(); }

// The panes go in ~QWidget, after this: the focus leaving them there must not reach a Form1
// that is gone (UndefinedBehaviorSanitizer caught the focus handler reading one).
Form1::~Form1() { disconnect(qApp, nullptr, this, nullptr); }

void Form1::InitializeComponent() {
  initResources();
  const QFontMetrics metrics(font());
  scaleX = metrics.averageCharWidth() / 6.0;
  scaleY = metrics.height() / 12.0;
  const auto x = [this](int design) { return qRound(design * scaleX); };
  const auto y = [this](int design) { return qRound(design * scaleY); };

  const auto makeFrame = [this](const char* name, const QString& caption) {
    auto* frame = new PaneFrame(caption, tableLayoutPanel1);
    frame->setObjectName(QString::fromLatin1(name));
    return frame;
  };
  const auto makeLink = [&](QGroupBox* frame, const char* name, QPoint at) {
    auto* link = new LoadLink(frame);
    link->setObjectName(QString::fromLatin1(name));
    // Sized to its text, but a font wider than the design's must not push it off the frame: it
    // then keeps the design's right end instead of its left.
    const int designRight = x(at.x() + 41);
    link->move(std::min(x(at.x()), designRight - link->width()), y(at.y()));
    return link;
  };
  const auto makePane = [&](PaneFrame* frame, const char* name) {
    auto* pane = new ListPane(frame);
    pane->setObjectName(QString::fromLatin1(name));
    pane->setAccessibleName(frame->title());
    // Below the caption band, 3 design pixels in from the other sides.
    frame->dock(pane, QMargins(x(3), y(17), x(3), y(3)));
    connect(pane, &ListPane::filesDropped, this,
            [this, pane](const QStringList& paths) { dropFiles(pane, paths); });
    connect(pane, &ListPane::textChanged, &countTimer, qOverload<>(&QTimer::start));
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

  const auto makeCheckBox = [&](const char* name, const QString& text, int top) {
    auto* box = new QCheckBox(text, groupBox3);
    box->setObjectName(QString::fromLatin1(name));
    // The box beside the text keeps its size in pixels, so in a small font it needs more
    // height than the design gives.
    box->setGeometry(x(10), y(top), x(169), std::max(y(17), box->sizeHint().height()));
    return box;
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
  leftFiles = {QStringLiteral("Load Unicode names"),
               QStringLiteral("Unicode name lists (*.txt);;All files (*)"),
               QStringLiteral("names.txt")};

  groupBox3 = new QGroupBox(QStringLiteral("Commands"), tableLayoutPanel1);
  groupBox3->setObjectName(QStringLiteral("groupBox3"));
  button1 = makeButton("button1", QStringLiteral("Encode all ->"), 19);
  button2 = makeButton("button2", QStringLiteral("<- Decode all"), 57);
  button3 = makeButton("button3", QStringLiteral("Save left..."), 95);
  button4 = makeButton("button4", QStringLiteral("Save right..."), 133);
  // The profiles in the order of Profile, each with what it applies.
  comboBox1 = new QComboBox(groupBox3);
  comboBox1->setObjectName(QStringLiteral("comboBox1"));
  comboBox1->setAccessibleName(QStringLiteral("Rules"));
  const std::pair<QString, QString> profiles[] = {
      {QStringLiteral("Plain Punycode"), QStringLiteral("Label by label, as written")},
      {QStringLiteral("Lookup (UTS #46)"),
       QStringLiteral("The rules browsers apply: IDNA 2008 as Unicode's UTS #46 maps it")},
      {QStringLiteral("Registration"),
       QStringLiteral("What a registry accepts: no mapping, only IDNA 2008's characters")},
      {QStringLiteral("Transitional"),
       QStringLiteral("UTS #46 with the old mapping: \u00DF becomes ss, as older software has it")},
      {QStringLiteral("URL host (WHATWG)"),
       QStringLiteral("A host as the URL standard parses it")},
  };
  for (const auto& [text, tip] : profiles) {
    comboBox1->addItem(text);
    comboBox1->setItemData(comboBox1->count() - 1, tip, Qt::ToolTipRole);
  }
  comboBox1->setToolTip(QStringLiteral("The rules Encode all and Decode all apply"));
  comboBox1->setGeometry(x(10), y(172), x(169),
                         std::max(y(22), comboBox1->sizeHint().height()));
  const int below = comboBox1->geometry().bottom() + y(5);
  checkBox2 = makeCheckBox("checkBox2", QStringLiteral("Names inside text"), 0);
  checkBox2->move(checkBox2->x(), below);
  checkBox3 = makeCheckBox("checkBox3", QStringLiteral("Safe display"), 0);
  checkBox3->move(checkBox3->x(), checkBox2->geometry().bottom() + y(4));
  checkBox3->setToolTip(QStringLiteral(
      "Decode all leaves a label that could pass for another in ACE form, as browsers show it"));
  // The frame's foot: the band between it and the buttons is left for options.
  statusLine = new QLabel(groupBox3);
  statusLine->setObjectName(QStringLiteral("statusLine"));
  statusLine->setGeometry(x(10), y(300), x(169), y(76));
  statusLine->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  statusLine->setWordWrap(true);
  statusLine->setTextFormat(Qt::PlainText);  // it names the files loaded and saved
  stopLink = new QLabel(QStringLiteral("<a href=\"stop\">Stop</a>"), groupBox3);
  stopLink->setObjectName(QStringLiteral("stopLink"));
  stopLink->setToolTip(QStringLiteral("Stop the command and keep the lists as they were (Esc)"));
  stopLink->adjustSize();
  stopLink->move(statusLine->geometry().right() - stopLink->width(),
                 statusLine->geometry().bottom() - stopLink->height());
  stopLink->hide();

  groupBox2 = makeFrame("groupBox2", QStringLiteral("ACE names"));
  linkLabel2 = makeLink(groupBox2, "linkLabel2", {151, 2});
  textBox2 = makePane(groupBox2, "textBox2");
  rightFiles = {QStringLiteral("Load ACE names"),
                QStringLiteral("ACE name lists (*.txt);;All files (*)"),
                QStringLiteral("names-ace.txt")};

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
  countTimer.setSingleShot(true);
  countTimer.setInterval(COUNT_DELAY_MS);
  connect(&countTimer, &QTimer::timeout, this, &Form1::showCounts);
  // In text the panes count names found, not lines.
  connect(checkBox2, &QCheckBox::toggled, this, &Form1::showCounts);

  setTabOrder(textBox1, linkLabel1);
  setTabOrder(linkLabel1, textBox2);
  setTabOrder(textBox2, linkLabel2);
  setTabOrder(linkLabel2, button1);
  setTabOrder(button1, button2);
  setTabOrder(button2, button3);
  setTabOrder(button3, button4);
  setTabOrder(button4, comboBox1);
  setTabOrder(comboBox1, checkBox2);
  setTabOrder(checkBox2, checkBox3);
  addShortcuts();
  textBox1->setFocus();
  showCounts();

  setFixedSize(x(607), y(389));
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

void Form1::button1_Click() { convertAll(textBox1, textBox2, Direction::Encode); }

void Form1::button2_Click() { convertAll(textBox2, textBox1, Direction::Decode); }

void Form1::button3_Click() { save(textBox1); }

void Form1::button4_Click() { save(textBox2); }

void Form1::linkLabel1_LinkClicked() { load(textBox1); }

void Form1::linkLabel2_LinkClicked() { load(textBox2); }

}  // namespace idn
