#pragma once
// How the window runs a command: an error that leaves it is reported, and long work runs off the
// window's thread under a busy cursor. Both the conversions and the files run their commands so.
#include <QGuiApplication>
#include <QLabel>
#include <exception>

#include "app/background.h"
#include "app/form1.h"

namespace idn {

// Shows the user that the window is busy while a long list is on its way.
class BusyCursor {
 public:
  BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

template <typename Command>
void Form1::guarded(const QString& failing, Command command) {
  try {
    command();
  } catch (const std::exception& error) {
    // The status line must not go on saying "Loading..." behind the report, nor after it.
    lastCommand = failing;
    showCounts();
    report(failing + QStringLiteral(": ") + QString::fromUtf8(error.what()));
  }
}

template <typename Work>
auto Form1::busyWith(const QString& doing, Work work) {
  const BusyCursor busy;
  statusLine->setText(doing + QStringLiteral("..."));
  // Shown only once the work takes long enough for a progress line.
  bool shown = false;
  auto result = StoppableInBackground(stopLink, work, [&](double done) {
    statusLine->setText(QStringLiteral("%1... %2 %").arg(doing).arg(qRound(done * 100)));
    if (!shown) stopLink->show();
    shown = true;
  });
  stopLink->hide();
  return result;
}

template <typename Work>
auto Form1::busyUntilDone(const QString& doing, Work work) {
  const BusyCursor busy;
  statusLine->setText(doing + QStringLiteral("..."));
  return InBackground(work, [&](double done) {
    statusLine->setText(QStringLiteral("%1... %2 %").arg(doing).arg(qRound(done * 100)));
  });
}

}  // namespace idn
