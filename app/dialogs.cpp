#include "app/dialogs.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <algorithm>
#include <climits>

namespace idn {

namespace {

std::optional<QString> chosen(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  return path;
}

// A message quotes lines and file names, which must show as written: as rich text, markup in
// them would restyle the box, fetch what it names and hide the words around it.
void showAsWritten(QMessageBox& box) { box.setTextFormat(Qt::PlainText); }

AfterFailure ask(QWidget* parent, const QString& message, bool offerSkip) {
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Command failed"), message,
                  QMessageBox::NoButton, parent);
  showAsWritten(box);
  QPushButton* continueButton = box.addButton(QStringLiteral("&Continue"), QMessageBox::AcceptRole);
  QPushButton* skipButton =
      offerSkip ? box.addButton(QStringLiteral("Convert the &rest, skipping failing lines"),
                                QMessageBox::AcceptRole)
                : nullptr;
  QPushButton* quitButton = box.addButton(QStringLiteral("&Quit"), QMessageBox::RejectRole);
  box.setDefaultButton(continueButton);
  // Only Quit quits: closing the box is no such choice, and the panes may hold unsaved work.
  box.setEscapeButton(continueButton);
  box.exec();
  if (skipButton && box.clickedButton() == skipButton) return AfterFailure::SkipFailingLines;
  return box.clickedButton() == quitButton ? AfterFailure::Quit : AfterFailure::Continue;
}

}  // namespace

std::optional<QString> QtDialogs::openFile(const QString& title, const QString& filter,
                                           const QString& folder) {
  return chosen(QFileDialog::getOpenFileName(parent, title, folder, filter));
}

std::optional<SaveTarget> QtDialogs::saveFile(const QString& filter, const QString& suggested) {
  // The toolkit's default title; QFileDialog asks before it replaces an existing file.
  QFileDialog dialog(parent);
  OfferSaveTypes(dialog, filter);
  dialog.selectFile(suggested);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return SaveTarget{dialog.selectedFiles().front(), dialog.selectedNameFilter()};
}

void OfferSaveTypes(QFileDialog& dialog, const QString& filter) {
  // A native dialog asks about replacing the name as typed, and the suffix is added after it:
  // "both" under the CSV type would then overwrite an existing both.csv without a question.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(filter);
  const auto useSuffixOf = [&dialog](const QString& type) {
    // The first pattern's: "Lists (*.txt *.lst)" gives txt; a pattern of no suffix, none.
    static const QRegularExpression FIRST_SUFFIX(QStringLiteral("\\(\\*\\.([^ *?)]+)[ )]"));
    dialog.setDefaultSuffix(FIRST_SUFFIX.match(type).captured(1));
  };
  useSuffixOf(dialog.selectedNameFilter());
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, useSuffixOf);
}

void QtDialogs::information(const QString& text, const QString& caption) {
  QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok, parent);
  showAsWritten(box);
  box.exec();
}

bool QtDialogs::continueAfterError(const QString& message) {
  return ask(parent, message, false) != AfterFailure::Quit;
}

AfterFailure QtDialogs::lineFailed(const QString& message) { return ask(parent, message, true); }

UnsavedChanges QtDialogs::askToSave(const QString& question) {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Unsaved changes"), question,
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
  showAsWritten(box);
  box.setDefaultButton(QMessageBox::Save);
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Save:
      return UnsavedChanges::Save;
    case QMessageBox::Discard:
      return UnsavedChanges::Discard;
    default:
      return UnsavedChanges::Cancel;
  }
}

std::optional<FindRequest> QtDialogs::askFind(const FindRequest& last) {
  QDialog box(parent);
  box.setWindowTitle(QStringLiteral("Find"));
  auto* text = new QLineEdit(last.text, &box);
  text->selectAll();
  auto* matchCase = new QCheckBox(QStringLiteral("Match &case"), &box);
  matchCase->setChecked(last.matchCase);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &box);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
  auto* layout = new QFormLayout(&box);
  layout->addRow(QStringLiteral("Fi&nd:"), text);
  layout->addRow(matchCase);
  layout->addRow(buttons);
  if (box.exec() != QDialog::Accepted || text->text().isEmpty()) return std::nullopt;
  return FindRequest{text->text(), matchCase->isChecked()};
}

std::optional<qsizetype> QtDialogs::askLine(qsizetype current, qsizetype count) {
  bool ok = false;
  const int line = QInputDialog::getInt(
      parent, QStringLiteral("Go to line"), QStringLiteral("Line (1 to %1):").arg(count),
      static_cast<int>(current), 1, static_cast<int>(std::min<qsizetype>(count, INT_MAX)), 1, &ok);
  if (!ok) return std::nullopt;
  return line;
}

}  // namespace idn
