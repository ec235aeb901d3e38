// Lets a push button or check box take caption, hint, enabled and checked
// state from an action, and run the action when clicked.
#pragma once

class QAbstractButton;
class QAction;

void linkButtonToAction(QAbstractButton* button, QAction* action);
