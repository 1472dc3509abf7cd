#pragma once
#include <QGroupBox>
#include <QLabel>
#include <QMargins>

namespace idn {

// A pane's frame: the pane fills it but for `insets`, which leave its caption band clear.
class PaneFrame : public QGroupBox {
  Q_OBJECT

 public:
  PaneFrame(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {}
  void dock(QWidget* pane, QMargins insets);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* pane = nullptr;
  QMargins insets;
};

// The "Load..." link in a frame's caption. Keyboard access is its own, not the label's: the
// label would spend a second Tab on picking its link out, and would follow it on Enter only,
// not on Space.
class LoadLink : public QLabel {
  Q_OBJECT

 public:
  explicit LoadLink(QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace idn
