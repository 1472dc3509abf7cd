#include "app/background.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "core/worker_pool.h"

namespace idn {

namespace {

// Eats the user's input but for a stop; see RefusedInput.
class InputFilter : public QObject {
 public:
  InputFilter(Progress& progress, QWidget* stop) : progress(progress), stop(stop) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
        if (stop && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) progress.requestStop();
        return true;
      case QEvent::MouseButtonPress:
        if (stop && watched == stop) {
          progress.requestStop();
          return true;
        }
        [[fallthrough]];
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
        // The window hands a click on to the widget under it, where it is refused or not.
        return watched->isWidgetType() && watched != stop;
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::Wheel:
      case QEvent::InputMethod:
      case QEvent::ContextMenu:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TabletPress:
        return true;
      default:
        return false;
    }
  }

 private:
  Progress& progress;
  QWidget* stop;
};

}  // namespace

void RunInBackground(std::function<void()> job) {
  // One thread for every job, with one allocator arena: a fresh thread a job could give each
  // list's lines an arena of its own, and a window that encoded a long list a few times then
  // held many times its size.
  static WorkerPool thread(1);
  thread.post(std::move(job));
  if (thread.threads() == 0) thread.runOne();  // the system granted none: run it here
}

RefusedInput::RefusedInput(Progress& progress, QWidget* stop)
    : filter(std::make_unique<InputFilter>(progress, stop)) {
  QCoreApplication::instance()->installEventFilter(filter.get());
}

RefusedInput::~RefusedInput() { QCoreApplication::instance()->removeEventFilter(filter.get()); }

}  // namespace idn
