#pragma once
#include <QString>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "app/dialogs.h"
#include "app/list_pane.h"
#include "app/name_count.h"
#include "app/pane_conversion.h"
#include "core/list_options.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;

namespace idn {

class LoadLink;
class PaneFrame;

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
  // Asks about each pane's unsaved changes first; Cancel, or a save that fails, keeps it open.
  void closeEvent(QCloseEvent* event) override;

 private:
  // What a pane's Save and Load know of it.
  struct PaneFiles {
    QString loadTitle;
    QString filter;
    QString fileName;  // suggested on Save: the file last loaded into or saved from the pane
  };

  void InitializeComponent();

  void button1_Click();
  void button2_Click();
  void button3_Click();
  void button4_Click();
  void linkLabel1_LinkClicked();
  void linkLabel2_LinkClicked();

  // Every line of `source` tried; nothing if the user stopped it.
  std::optional<PaneConversion> convertInBackground(const ListPane& source, const ListPane& target,
                                                    Direction direction);
  bool namesInText() const;
  void convertAll(ListPane* source, ListPane* target, Direction direction);
  void skipFailingLines(ListPane* source, ListPane* target, Direction direction,
                        PaneConversion result);
  QString quoted(std::u16string_view line) const;
  void load(ListPane* pane);
  void loadFile(ListPane* pane, const QString& path);
  void dropFiles(ListPane* pane, const QStringList& paths);
  // True once the pane's list is saved.
  bool save(ListPane* pane);
  // Writes both panes side by side as a CSV file, if they hold as many names.
  bool saveBothPanes(const QString& path);
  // Closes the window and ends the program, unless the user keeps unsaved changes open.
  void quit();
  void rememberFile(ListPane* pane, const QString& path);
  PaneFiles& filesOf(const ListPane* pane) { return pane == textBox1 ? leftFiles : rightFiles; }
  NameCount& countOf(const ListPane* pane) { return pane == textBox1 ? leftCount : rightCount; }
  // Runs one command; an error that leaves it is reported here after `failing`, since Qt's
  // event loop cannot carry an exception.
  template <typename Command>
  void guarded(const QString& failing, Command command);
  void report(const QString& message);
  // Runs `work` off the window's thread, under a busy cursor and a progress line with a Stop
  // link beside it; nothing if the user stopped it.
  template <typename Work>
  auto busyWith(const QString& doing, Work work);
  // The same for work that cannot stop halfway, without the link.
  template <typename Work>
  auto busyUntilDone(const QString& doing, Work work);
  // Says that the user stopped a command and nothing changed.
  void stopped();
  void showCounts();
  // The window's keys for its commands, Find and Go to line.
  void addShortcuts();
  void find();
  void findAgain(bool forward);
  void goToLine();

  std::unique_ptr<Dialogs> ownDialogs;
  Dialogs& dialogs;
  double scaleX = 1;  // the current font's cell against the 6 x 12 design cell
  double scaleY = 1;
  QString lastFolder;  // where the last list was loaded from or saved to
  PaneFiles leftFiles;
  PaneFiles rightFiles;
  QString lastCommand;  // what the last command did, under the counts
  QTimer countTimer;
  NameCount leftCount;
  NameCount rightCount;
  ListPane* lastPane = nullptr;  // the pane that had the focus last: Find, Load and Save act on it
  FindRequest lastFind;
  bool closing = false;  // asking about unsaved changes before the window closes

  QWidget* tableLayoutPanel1 = nullptr;
  QGridLayout* tableLayout = nullptr;
  PaneFrame* groupBox1 = nullptr;
  PaneFrame* groupBox2 = nullptr;
  QGroupBox* groupBox3 = nullptr;
  ListPane* textBox1 = nullptr;
  ListPane* textBox2 = nullptr;
  LoadLink* linkLabel1 = nullptr;
  LoadLink* linkLabel2 = nullptr;
  QPushButton* button1 = nullptr;
  QPushButton* button2 = nullptr;
  QPushButton* button3 = nullptr;
  QPushButton* button4 = nullptr;
  QComboBox* comboBox1 = nullptr;  // the profile: plain Punycode or a standard's rules
  QCheckBox* checkBox2 = nullptr;  // names inside text instead of one name a line
  QCheckBox* checkBox3 = nullptr;  // Decode all shows look-alike labels in ACE form
  QLabel* statusLine = nullptr;
  QLabel* stopLink = nullptr;  // beside the progress line while a command can be stopped
};

}  // namespace idn
