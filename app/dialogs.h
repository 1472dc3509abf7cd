#pragma once
#include <QString>
#include <optional>

class QFileDialog;
class QWidget;

namespace idn {

// What the user chose when a conversion stopped at a failing line.
enum class AfterFailure { Continue, SkipFailingLines, Quit };

// What the user chose when asked about a pane's unsaved changes before the window closes.
enum class UnsavedChanges { Save, Discard, Cancel };

// What to look for in a pane; case is ignored unless asked for.
struct FindRequest {
  QString text;
  bool matchCase = false;
};

// Where to save, and which of the offered file types the user chose for it: the type says what
// the file holds, whatever its name ends in.
struct SaveTarget {
  QString path;
  QString type;  // one of the types of the filter, as written there: "ACE name lists (*.txt)"
};

// Every question the window asks the user. The window's tests answer them from a script, so no
// test ever waits on a modal dialog.
class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // The file to load, or nothing if the user cancelled. Starts in `folder` (the working folder
  // when empty).
  virtual std::optional<QString> openFile(const QString& title, const QString& filter,
                                          const QString& folder) = 0;
  // The file to save to and its type, or nothing if the user cancelled. Offers `suggested` (a
  // file name, perhaps with its folder) under the first type of `filter`, adds the chosen type's
  // suffix to a name without one, and asks before an existing file is replaced.
  virtual std::optional<SaveTarget> saveFile(const QString& filter, const QString& suggested) = 0;
  virtual void information(const QString& text, const QString& caption) = 0;
  // Reports a command that failed; true if the user chose to go on, false to quit.
  virtual bool continueAfterError(const QString& message) = 0;
  // Reports a line that stopped a conversion, with the choice to convert the rest without the
  // failing lines.
  virtual AfterFailure lineFailed(const QString& message) = 0;
  // Asks `question` ("Save changes to the left list?") before the window closes.
  virtual UnsavedChanges askToSave(const QString& question) = 0;
  // What to find, offering the last request; nothing if the user cancelled.
  virtual std::optional<FindRequest> askFind(const FindRequest& last) = 0;
  // A 1-based line from 1 to `count`, offering `current`; nothing if the user cancelled.
  virtual std::optional<qsizetype> askLine(qsizetype current, qsizetype count) = 0;
};

// The toolkit's own file dialogs and message boxes.
class QtDialogs : public Dialogs {
 public:
  explicit QtDialogs(QWidget* parent) : parent(parent) {}

  std::optional<QString> openFile(const QString& title, const QString& filter,
                                  const QString& folder) override;
  std::optional<SaveTarget> saveFile(const QString& filter, const QString& suggested) override;
  void information(const QString& text, const QString& caption) override;
  bool continueAfterError(const QString& message) override;
  AfterFailure lineFailed(const QString& message) override;
  UnsavedChanges askToSave(const QString& question) override;
  std::optional<FindRequest> askFind(const FindRequest& last) override;
  std::optional<qsizetype> askLine(qsizetype current, qsizetype count) override;

 private:
  QWidget* parent;
};

// Makes `dialog` a save dialog offering the file types of `filter`: a name typed without a suffix
// gets that of the type chosen ("csv" of "... (*.csv)", none of "All files (*)"), so the file
// the dialog asks about replacing is the one written.
void OfferSaveTypes(QFileDialog& dialog, const QString& filter);

}  // namespace idn
