#pragma once
// What the window's tests share: a script for its dialogs, and a shown window to drive.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <functional>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

#include "app/form1.h"
#include "app/list_pane.h"
#include "files/list_file.h"

// GoogleTest shows a QString that differs as its text, not as its code units, and a long one
// by its start and length.
inline void PrintTo(const QString& text, std::ostream* os) {
  constexpr qsizetype SHOWN = 200;
  *os << '"' << text.left(SHOWN).toStdString() << '"';
  if (text.size() > SHOWN) *os << "... (" << text.size() << " units)";
}

namespace idn::test {

inline QString q(const char16_t* text) { return QString::fromUtf16(text); }

// Answers the window's questions from a script and keeps what it was told.
class ScriptedDialogs : public Dialogs {
 public:
  std::optional<QString> openAnswer;
  std::optional<QString> saveAnswer;
  QString saveType;  // the file type chosen for saveAnswer; the filter's first when empty
  bool continueAnswer = true;
  AfterFailure failureAnswer = AfterFailure::Continue;

  QStringList openTitles, openFilters, openFolders, saveFilters, saveSuggestions;
  QStringList informations, captions, errors;

  std::optional<QString> openFile(const QString& title, const QString& filter,
                                  const QString& folder) override {
    openTitles << title;
    openFilters << filter;
    openFolders << folder;
    return openAnswer;
  }
  std::optional<SaveTarget> saveFile(const QString& filter, const QString& suggested) override {
    saveFilters << filter;
    saveSuggestions << suggested;
    if (!saveAnswer) return std::nullopt;
    return SaveTarget{*saveAnswer,
                      saveType.isEmpty() ? filter.section(QStringLiteral(";;"), 0, 0) : saveType};
  }
  void information(const QString& text, const QString& caption) override {
    informations << text;
    captions << caption;
  }
  bool continueAfterError(const QString& message) override {
    errors << message;
    return continueAnswer;
  }
  AfterFailure lineFailed(const QString& message) override {
    errors << message;
    if (whileReporting) whileReporting();
    return failureAnswer;
  }
  UnsavedChanges askToSave(const QString& question) override {
    questions << question;
    return unsavedAnswers.isEmpty() ? UnsavedChanges::Cancel : unsavedAnswers.takeFirst();
  }
  std::optional<FindRequest> askFind(const FindRequest& last) override {
    lastFinds.push_back(last);
    return findAnswer;
  }
  std::optional<qsizetype> askLine(qsizetype current, qsizetype count) override {
    lineQuestions.push_back({current, count});
    return lineAnswer;
  }
  std::function<void()> whileReporting;  // runs while a failing line's report is up
  std::optional<FindRequest> findAnswer;
  std::vector<FindRequest> lastFinds;
  std::optional<qsizetype> lineAnswer;
  std::vector<std::pair<qsizetype, qsizetype>> lineQuestions;  // current, count
  QList<UnsavedChanges> unsavedAnswers;  // one a question; Cancel once they run out
  QStringList questions;
};

inline QByteArray readBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "<unreadable>";
  return file.readAll();
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

inline QString readBack(const QString& path) {
  const std::u16string text = ReadListFile(QFile::encodeName(path).toStdString());
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Drags the files onto the widget's middle and drops them there; the drag must be taken.
inline void drop(QWidget* target, const QList<QUrl>& urls) {
  QMimeData data;
  data.setUrls(urls);
  const QPoint at = target->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  enter.ignore();
  QApplication::sendEvent(target, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

class Form1Test : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  }

  template <typename Widget>
  Widget* control(const char* name) {
    auto* widget = form.findChild<Widget*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  ListPane* left() { return control<ListPane>("textBox1"); }
  ListPane* right() { return control<ListPane>("textBox2"); }
  void click(const char* button) {
    QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton);
  }
  void clickLink(const char* link) {
    QLabel* label = control<QLabel>(link);
    QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
  }
  QString file(const char* name) { return dir.filePath(QString::fromLatin1(name)); }
  QString status() { return control<QLabel>("statusLine")->text(); }
  QCheckBox* namesInText() { return control<QCheckBox>("checkBox2"); }

  ScriptedDialogs dialogs;
  Form1 form{dialogs};
  QTemporaryDir dir;
};

}  // namespace idn::test
