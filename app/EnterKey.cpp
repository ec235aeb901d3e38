/*
 * Gives a focused push button the Enter key ahead of a window-wide Enter shortcut, through an
 * event filter that handles both the shortcut query and the key press.
 */
#include "app/EnterKey.h"

#include <QKeyEvent>
#include <QPushButton>

namespace {

bool isEnter(const QKeyEvent& key) {
    // The keypad's Enter carries KeypadModifier, which is masked out; Ctrl+Enter or Shift+Enter is
    // left alone.
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
           (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

class EnterPressesButton : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (!isEnter(*key))
            return false;
        // Accepting the override keeps the window's Enter shortcut from
        // running; the key press that follows presses this button.
        key->accept();
        if (type == QEvent::KeyPress)
            static_cast<QPushButton*>(watched)->click();
        return true;
    }
};

} // namespace

void letEnterPressWhileFocused(QPushButton* button) {
    // The button is the filter's parent, so the filter is deleted with it.
    button->installEventFilter(new EnterPressesButton(button));
}
