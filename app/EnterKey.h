// Enter as in a dialog: a push button with the focus takes Enter and is
// pressed; anywhere else Enter goes on to the window's default command.
#pragma once

class QPushButton;

void letEnterPressWhileFocused(QPushButton* button);
