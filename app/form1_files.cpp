// What Load, Save, dropped files and closing do with the panes' lists and their files.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <optional>
#include <string>

#include "app/form1.h"
#include "app/form1_commands.h"
#include "app/list_pane.h"
#include "core/side_by_side.h"
#include "files/list_file.h"
#include "platform/process.h"
#include "platform/threads.h"
#include "text/utf8.h"

namespace idn {

namespace {

const QString SAVED_TEXT = QStringLiteral("The list was saved to ");
const QString SAVED_CAPTION = QStringLiteral("List saved");
const QString LOAD_FAILED = QStringLiteral("Could not load the list");
const QString SAVE_FAILED = QStringLiteral("Could not save the list");
// Offered beside a pane's own file types on Save: a file of this type holds both panes, and a
// file of the pane's own type the pane's list, whatever either is named.
const QString BOTH_PANES_TYPE = QStringLiteral("Both panes side by side, CSV (*.csv)");

std::u16string_view view(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

QStringView qtView(std::u16string_view text) {
  return {text.data(), static_cast<qsizetype>(text.size())};
}

// The list files take names as the platform layer does: UTF-8 on Windows, where encodeName
// would give the ANSI code page and lose what it lacks.
std::string fileName(const QString& path) {
  return NamesAreUtf8() ? path.toStdString() : QFile::encodeName(path).toStdString();
}

}  // namespace

void Form1::load(ListPane* pane) {
  const PaneFiles& files = filesOf(pane);
  const std::optional<QString> path = dialogs.openFile(files.loadTitle, files.filter, lastFolder);
  if (path) loadFile(pane, *path);
}

void Form1::loadFile(ListPane* pane, const QString& path) {
  guarded(LOAD_FAILED, [&] {
    // Read whole before the pane changes, so a file that fails leaves the pane as it was.
    std::optional<ListPane::Lines> lines =
        busyWith(QStringLiteral("Loading"), [&](Progress& progress) {
          const std::u16string text = ReadListFile(fileName(path));
          return progress.stopRequested() ? ListPane::Lines{} : ListPane::split(qtView(text));
        });
    if (!lines) return stopped();
    pane->replaceLines(std::move(*lines));
    ReturnFreeMemory();  // the file's text, and the lines undo no longer keeps
    rememberFile(pane, path);
    lastCommand = QStringLiteral("Loaded ") + QFileInfo(path).fileName();
    showCounts();
  });
}

// Several files at once would leave the user to guess which one the pane shows.
void Form1::dropFiles(ListPane* pane, const QStringList& paths) {
  if (paths.size() == 1) return loadFile(pane, paths.front());
  dialogs.information(
      QStringLiteral("Drop one file at a time: %1 files were dropped, and none was loaded.")
          .arg(paths.size()),
      QStringLiteral("Nothing loaded"));
}

bool Form1::save(ListPane* pane) {
  const PaneFiles& files = filesOf(pane);
  const QString suggested =
      lastFolder.isEmpty() ? files.fileName : QDir(lastFolder).filePath(files.fileName);
  const std::optional<SaveTarget> target =
      dialogs.saveFile(files.filter + QStringLiteral(";;") + BOTH_PANES_TYPE, suggested);
  if (!target) return false;
  if (target->type == BOTH_PANES_TYPE) return saveBothPanes(target->path);
  const QString& path = target->path;
  bool saved = false;
  guarded(SAVE_FAILED, [&] {
    const QString text = pane->toPlainText();
    busyUntilDone(QStringLiteral("Saving"),
                  [&](Progress&) { WriteListFile(fileName(path), view(text)); });
    pane->setSaved();
    saved = true;
    rememberFile(pane, path);
    lastCommand = QStringLiteral("Saved ") + QFileInfo(path).fileName();
    showCounts();
    dialogs.information(SAVED_TEXT + QFileInfo(path).absoluteFilePath(), SAVED_CAPTION);
  });
  return saved;
}

// Neither pane is saved as a list: the file holds both, and loads into neither.
bool Form1::saveBothPanes(const QString& path) {
  const SideBySide table =
      SideBySideCsv(view(textBox1->toPlainText()), view(textBox2->toPlainText()));
  if (table.loneSurrogate) {
    lastCommand = SAVE_FAILED;
    showCounts();
    report(SAVE_FAILED + QStringLiteral(": ") + path +
           QStringLiteral(": a pane holds a lone surrogate, which no Unicode file can carry"));
    return false;
  }
  if (!table.csv) {
    dialogs.information(QStringLiteral("The left pane holds %1 names and the right one %2: a CSV "
                                       "file of both needs as many names in each. Nothing was "
                                       "saved.")
                            .arg(table.unicodeNames)
                            .arg(table.asciiNames),
                        QStringLiteral("Nothing saved"));
    return false;
  }
  bool saved = false;
  guarded(SAVE_FAILED, [&] {
    std::u16string text;
    AppendUtf16FromUtf8(*table.csv, text, Utf8Input::Whole);
    busyUntilDone(QStringLiteral("Saving"),
                  [&](Progress&) { WriteListFile(fileName(path), text, "UTF-8"); });
    saved = true;
    lastFolder = QFileInfo(path).absolutePath();
    lastCommand = QStringLiteral("Saved both panes to ") + QFileInfo(path).fileName();
    showCounts();
    dialogs.information(SAVED_TEXT + QFileInfo(path).absoluteFilePath(), SAVED_CAPTION);
  });
  return saved;
}

void Form1::rememberFile(ListPane* pane, const QString& path) {
  const QFileInfo file(path);
  lastFolder = file.absolutePath();
  filesOf(pane).fileName = file.fileName();
}

void Form1::report(const QString& message) {
  // Quit after a save that failed while closing goes back to the window that asked for it.
  if (dialogs.continueAfterError(message) || closing) return;
  quit();
}

void Form1::quit() {
  if (close()) QCoreApplication::quit();
}

void Form1::closeEvent(QCloseEvent* event) {
  closing = true;
  bool close = true;
  for (ListPane* pane : {textBox1, textBox2}) {
    // An empty pane holds nothing to lose.
    if (!close || !pane->isModified() || pane->documentEnd() == ListPane::Position{}) continue;
    const QString question = pane == textBox1 ? QStringLiteral("Save changes to the left list?")
                                              : QStringLiteral("Save changes to the right list?");
    const UnsavedChanges choice = dialogs.askToSave(question);
    close = choice == UnsavedChanges::Discard || (choice == UnsavedChanges::Save && save(pane));
  }
  closing = false;
  event->setAccepted(close);
}

}  // namespace idn
