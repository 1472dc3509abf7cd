/*
 * Keeps a docked pane fitted inside its frame, and lets the keyboard follow a caption link.
 */
#include "app/pane_frame.h"

#include <QKeyEvent>

namespace idn {

void PaneFrame::dock(QWidget* pane, QMargins insets) {
  this->pane = pane;
  this->insets = insets;
  pane->setGeometry(rect() - insets);
}

void PaneFrame::resizeEvent(QResizeEvent* event) {
  QGroupBox::resizeEvent(event);
  // A resize may come before dock() has set a pane.
  if (pane) pane->setGeometry(rect() - insets);
}

LoadLink::LoadLink(QWidget* parent)
    : QLabel(QStringLiteral("<a href=\"load\">Load...</a>"), parent) {
  setTextFormat(Qt::RichText);
  setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  setFocusPolicy(Qt::StrongFocus);
  // Both borders are 1px wide, so gaining focus does not move the text.
  setStyleSheet(
      QStringLiteral("QLabel { border: 1px solid transparent; }"
                     "QLabel:focus { border: 1px dotted palette(window-text); }"));
  // Covers the frame's line where it runs behind the link.
  setAutoFillBackground(true);
  resize(sizeHint());
}

void LoadLink::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
    // The same string as the link's href, so a slot gets the same for a key as for a click.
    emit linkActivated(QStringLiteral("load"));
    return;
  }
  QLabel::keyPressEvent(event);
}

}  // namespace idn
