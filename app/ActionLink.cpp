/*
 * Copies an action's state to a button through signals, and sends the button's clicks back as
 * triggers, so the action stays the one holder of the state.
 */
#include "app/ActionLink.h"

#include <QAbstractButton>
#include <QAction>

void linkButtonToAction(QAbstractButton* button, QAction* action) {
    const auto sync = [button, action] {
        button->setText(action->text());
        button->setToolTip(action->toolTip());
        button->setEnabled(action->isEnabled());
        // Checkable goes first: setChecked() has no effect on a button that is not checkable.
        button->setCheckable(action->isCheckable());
        if (action->isCheckable())
            button->setChecked(action->isChecked());
    };
    sync();
    QObject::connect(action, &QAction::changed, button, sync);
    QObject::connect(action, &QAction::toggled, button, sync);
    QObject::connect(button, &QAbstractButton::clicked, action, [button, action] {
        // The action decides the check mark: undo the button's own toggle.
        if (action->isCheckable())
            button->setChecked(action->isChecked());
        action->trigger();
    });
}
