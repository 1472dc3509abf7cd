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

}  // namespace

std::optional<QString> QtDialogs::openFile(const QString& title, const QString& filter) {
  return chosen(QFileDialog::getOpenFileName(parent, title, QString(), filter));
}

std::optional<QString> QtDialogs::saveFile(const QString& filter) {
  // The toolkit's default title; QFileDialog asks before it replaces an existing file.
  return chosen(QFileDialog::getSaveFileName(parent, QString(), QString(), filter));
}

void QtDialogs::information(const QString& text, const QString& caption) {
  QMessageBox::information(parent, caption, text);
}

bool QtDialogs::continueAfterError(const QString& message) {
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Command failed"), message,
                  QMessageBox::NoButton, parent);
  QPushButton* continueButton = box.addButton(QStringLiteral("&Continue"), QMessageBox::AcceptRole);
  QPushButton* quitButton = box.addButton(QStringLiteral("&Quit"), QMessageBox::RejectRole);
  box.setDefaultButton(continueButton);
  // Only Quit quits: closing the box is no such choice, and the panes may hold unsaved work.
  box.setEscapeButton(continueButton);
  box.exec();
  return box.clickedButton() != quitButton;
}

}  // namespace idn
