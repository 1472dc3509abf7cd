#include "app/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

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

std::optional<QString> QtDialogs::saveFile(const QString& filter, const QString& suggested) {
  // The toolkit's default title; QFileDialog asks before it replaces an existing file.
  return chosen(QFileDialog::getSaveFileName(parent, QString(), suggested, filter));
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

}  // namespace idn
