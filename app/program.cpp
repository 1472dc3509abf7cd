#include <QApplication>

#include "app/form1.h"

namespace idn {

// The process entry: one window, and the toolkit's event loop until it closes.
class Program {
 public:
  static int Main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("idnlist-gui"));
    QApplication::setApplicationDisplayName(QStringLiteral("IDN List Converter"));
    QApplication::setDesktopFileName(QStringLiteral("idnlist-gui"));
    Form1 form;
    form.show();
    return QApplication::exec();
  }
};

}  // namespace idn

int main(int argc, char** argv) { return idn::Program::Main(argc, argv); }
