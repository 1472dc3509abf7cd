// The toolkit's own save dialog as the window sets it up: the file type the user picks gives a
// name typed without a suffix its suffix, before the dialog looks for a file to replace.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/dialogs.h"
#include "tests/form1_fixture.h"
#include "tests/named_case.h"

namespace idn::test {
namespace {

using idn::test::PrintTo;

const QString TYPES =
    QStringLiteral("ACE name lists (*.txt);;All files (*);;Both panes side by side, CSV (*.csv)");

// The toolkit's own widgets, shown offscreen, in a folder of the test's own; the user types and
// clicks.
class SaveDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    OfferSaveTypes(dialog, TYPES);
    // A native dialog would ask about the name before its suffix is added; the widgets ask after.
    ASSERT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
    dialog.setDirectory(dir.path());
    dialog.show();
    types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    save = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
    ASSERT_TRUE(types && name && save);
    ASSERT_EQ(types->count(), 3);
  }
  // The type `index` of TYPES, picked by the keyboard from the first.
  void pickType(int index) {
    for (int j = 0; j < index; ++j) QTest::keyClick(types, Qt::Key_Down);
    ASSERT_EQ(types->currentIndex(), index);
  }
  QString inFolder(const char* file) const {
    return QDir(dir.path()).filePath(QString::fromUtf8(file));
  }

  QTemporaryDir dir;
  QFileDialog dialog;
  QComboBox* types = nullptr;
  QLineEdit* name = nullptr;
  QPushButton* save = nullptr;
};

struct TypedName {
  const char* name;
  int type;           // which of TYPES the user picks
  const char* typed;  // after the type is picked, unless typedFirst
  const char* saved;
  bool typedFirst = false;
};
const TypedName TYPED_NAMES[] = {
    {"ListGetsTxt", 0, "names", "names.txt"},
    {"AllFilesAddsNothing", 1, "names", "names"},
    {"BothPanesGetCsv", 2, "both", "both.csv"},
    // A name typed with a suffix keeps it, whatever the type.
    {"ListNamedCsv", 0, "names.csv", "names.csv"},
    {"BothPanesNamedList", 2, "both.list", "both.list"},
    // A type picked after the name changes its suffix, as the toolkit does.
    {"TypePickedAfterTheName", 2, "names.txt", "names.csv", true},
};
class SaveDialog : public SaveDialogTest, public testing::WithParamInterface<TypedName> {};

TEST_P(SaveDialog, AddsTheChosenTypesSuffixToABareName) {
  if (GetParam().typedFirst) QTest::keyClicks(name, QString::fromUtf8(GetParam().typed));
  pickType(GetParam().type);
  if (!GetParam().typedFirst) QTest::keyClicks(name, QString::fromUtf8(GetParam().typed));
  QTest::mouseClick(save, Qt::LeftButton);

  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.selectedNameFilter(),
            TYPES.section(QStringLiteral(";;"), GetParam().type, GetParam().type));
  EXPECT_EQ(dialog.selectedFiles(), QStringList{inFolder(GetParam().saved)});
}
INSTANTIATE_TEST_SUITE_P(Names, SaveDialog, testing::ValuesIn(TYPED_NAMES),
                         testing::PrintToStringParamName());

// The suffix is added before the dialog looks for the file: a bare name must not replace the
// file it becomes without the question. The question is answered No when it comes.
TEST_F(SaveDialogTest, AsksBeforeReplacingTheFileWithTheSuffix) {
  writeBytes(inFolder("both.csv"), "the old table\n");
  pickType(2);
  QTest::keyClicks(name, QStringLiteral("both"));
  QString asked;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->button(QMessageBox::No)) {
      if (QApplication::activeModalWidget()) QApplication::activeModalWidget()->close();
      return;
    }
    asked = box->text();
    box->button(QMessageBox::No)->click();
  });
  QTest::mouseClick(save, Qt::LeftButton);
  EXPECT_TRUE(asked.contains(QStringLiteral("both.csv"))) << asked.toStdString();
  EXPECT_TRUE(dialog.isVisible());  // still asking where to save
  EXPECT_EQ(readBytes(inFolder("both.csv")), QByteArray("the old table\n"));
}

}  // namespace
}  // namespace idn::test
