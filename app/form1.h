#pragma once
#include <QString>
#include <QWidget>
#include <memory>
#include <string_view>

#include "app/dialogs.h"
#include "batch/list_conversion.h"

class QGridLayout;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace idn {

// The window: the Unicode pane on the left, the commands in the middle, the ACE pane on the
// right. The panes' texts are all the data it holds.
class Form1 : public QWidget {
  Q_OBJECT

 public:
  // Asks the user through the toolkit's own dialogs.
  Form1();
  // Asks through `dialogs`, which must outlive the window.
  explicit Form1(Dialogs& dialogs);
  ~Form1() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void InitializeComponent();
  void layOutFrame(QGroupBox* frame);

  void button1_Click();
  void button2_Click();
  void button3_Click();
  void button4_Click();
  void linkLabel1_LinkClicked();
  void linkLabel2_LinkClicked();

  void convertAll(QPlainTextEdit* source, QPlainTextEdit* target,
                  ListResult (*convert)(std::u16string_view));
  void load(QPlainTextEdit* pane, const QString& title, const QString& filter);
  void loadFile(QPlainTextEdit* pane, const QString& path);
  void save(QPlainTextEdit* pane, const QString& filter);
  // Runs one command; an error that leaves it is reported here, since Qt's event loop cannot
  // carry an exception.
  template <typename Command>
  void guarded(Command command);
  void report(const QString& message);

  std::unique_ptr<Dialogs> ownDialogs;
  Dialogs& dialogs;
  double scaleX = 1;  // the current font's cell against the 6 x 12 design cell
  double scaleY = 1;

  QWidget* tableLayoutPanel1 = nullptr;
  QGridLayout* tableLayout = nullptr;
  QGroupBox* groupBox1 = nullptr;
  QGroupBox* groupBox2 = nullptr;
  QGroupBox* groupBox3 = nullptr;
  QPlainTextEdit* textBox1 = nullptr;
  QPlainTextEdit* textBox2 = nullptr;
  QLabel* linkLabel1 = nullptr;
  QLabel* linkLabel2 = nullptr;
  QPushButton* button1 = nullptr;
  QPushButton* button2 = nullptr;
  QPushButton* button3 = nullptr;
  QPushButton* button4 = nullptr;
};

}  // namespace idn
