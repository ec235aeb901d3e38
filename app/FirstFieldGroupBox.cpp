/*
 * On its access key, walks the focus chain from the box and focuses the first enabled, visible
 * child that takes Tab.
 */
#include "app/FirstFieldGroupBox.h"

#include <QEvent>

FirstFieldGroupBox::FirstFieldGroupBox(const QString& title, QWidget* parent)
    : QGroupBox(title, parent) {}

bool FirstFieldGroupBox::event(QEvent* event) {
    // The only shortcut a group box receives is its own access key.
    if (event->type() == QEvent::Shortcut && !isCheckable()) {
        // The chain is a ring: coming back to this box means no child qualified, and Qt's own
        // handling follows.
        for (QWidget* widget = nextInFocusChain(); widget != this;
             widget = widget->nextInFocusChain()) {
            if (isAncestorOf(widget) && widget->isEnabled() && widget->isVisibleTo(this) &&
                (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
                widget->setFocus(Qt::ShortcutFocusReason);
                return true;
            }
        }
    }
    return QGroupBox::event(event);
}
