// The main window's controls and commands as the tests reach them: by their
// object names, as any code outside the window must.
#pragma once

#include "app/NameComboBox.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QWidget>

#include <QtGlobal>

// Looks up the window's controls and actions once, at construction, and keeps plain pointers for
// the tests to use. find searches by object name and type and ends the program on a miss, so an
// object built from a window holds no null pointer, while a default-constructed one holds nothing
// else until it is assigned. ComputersDialogParts does the same for the dialog and borrows this
// find. The pointers own nothing and must not be used once the window is destroyed.
struct WindowParts {
    // Lets a test keep the parts as a member before its window exists and assign them later.
    WindowParts() = default;
    explicit WindowParts(const QWidget& window)
        : centralWidget(find<QWidget>(window, "centralWidget")),
          computerGroup(find<QGroupBox>(window, "computerGroup")),
          nameEdit(find<NameComboBox>(window, "nameEdit")),
          addressEdit(find<QLineEdit>(window, "addressEdit")),
          macEdit(find<QLineEdit>(window, "macEdit")),
          vendorEdit(find<QLineEdit>(window, "vendorEdit")),
          vendorAddressEdit(find<QLineEdit>(window, "vendorAddressEdit")),
          wakeUpButton(find<QPushButton>(window, "wakeUpButton")),
          getMacButton(find<QPushButton>(window, "getMacButton")),
          pingButton(find<QPushButton>(window, "pingButton")),
          stopButton(find<QPushButton>(window, "stopButton")),
          useArpCheck(find<QCheckBox>(window, "useArpCheck")),
          useNetBiosCheck(find<QCheckBox>(window, "useNetBiosCheck")),
          statusBar(find<QStatusBar>(window, "statusBar")),
          statusLabel(find<QLabel>(window, "statusLabel")),
          exitAction(find<QAction>(window, "exitAction")),
          aboutAction(find<QAction>(window, "aboutAction")),
          scanNetworkAction(find<QAction>(window, "scanNetworkAction")),
          wakeUpAction(find<QAction>(window, "wakeUpAction")),
          getMacAction(find<QAction>(window, "getMacAction")),
          pingAction(find<QAction>(window, "pingAction")),
          stopAction(find<QAction>(window, "stopAction")),
          useArpAction(find<QAction>(window, "useArpAction")),
          useNetBiosAction(find<QAction>(window, "useNetBiosAction")),
          forgetAction(find<QAction>(window, "forgetAction")),
          computersAction(find<QAction>(window, "computersAction")) {}

    QWidget* centralWidget = nullptr;
    QGroupBox* computerGroup = nullptr;
    // The window's nameEdit is a NameComboBox, while the dialog's part of the same name is a
    // QLineEdit.
    NameComboBox* nameEdit = nullptr;
    QLineEdit* addressEdit = nullptr;
    QLineEdit* macEdit = nullptr;
    QLineEdit* vendorEdit = nullptr;
    QLineEdit* vendorAddressEdit = nullptr;
    QPushButton* wakeUpButton = nullptr;
    QPushButton* getMacButton = nullptr;
    QPushButton* pingButton = nullptr;
    QPushButton* stopButton = nullptr;
    QCheckBox* useArpCheck = nullptr;
    QCheckBox* useNetBiosCheck = nullptr;
    QStatusBar* statusBar = nullptr;
    QLabel* statusLabel = nullptr;
    QAction* exitAction = nullptr;
    QAction* aboutAction = nullptr;
    QAction* scanNetworkAction = nullptr;
    // A command's action and its button are separate objects with separate names, here
    // wakeUpAction and wakeUpButton, so a test can check one against the other.
    QAction* wakeUpAction = nullptr;
    QAction* getMacAction = nullptr;
    QAction* pingAction = nullptr;
    QAction* stopAction = nullptr;
    QAction* useArpAction = nullptr;
    QAction* useNetBiosAction = nullptr;
    QAction* forgetAction = nullptr;
    QAction* computersAction = nullptr;

    // A part the window lacks is a broken test, not a failed check.
    template <typename Part> static Part* find(const QWidget& window, const char* name) {
        // The search goes through all levels below the window. A child with the right name but
        // another type counts as missing; a subclass of Part is accepted.
        auto* part = window.findChild<Part*>(QLatin1String(name));
        // qFatal ends the program, so callers need not check the result for null.
        if (!part)
            qFatal("The window has no %s", name);
        return part;
    }
};

// File > Computers' dialog, reached the same way.
struct ComputersDialogParts {
    // All pointers stay null until an object built from a dialog is assigned.
    ComputersDialogParts() = default;
    // Must be given the dialog itself: macEdit and addressEdit are QLineEdits with the same names
    // in the main window, so a search started there would find the wrong ones.
    explicit ComputersDialogParts(const QWidget& dialog)
        : computerList(WindowParts::find<QTreeWidget>(dialog, "computerList")),
          nameEdit(WindowParts::find<QLineEdit>(dialog, "nameEdit")),
          macEdit(WindowParts::find<QLineEdit>(dialog, "macEdit")),
          addressEdit(WindowParts::find<QLineEdit>(dialog, "addressEdit")),
          relayEdit(WindowParts::find<QLineEdit>(dialog, "relayEdit")),
          messageLabel(WindowParts::find<QLabel>(dialog, "messageLabel")),
          saveButton(WindowParts::find<QPushButton>(dialog, "saveButton")),
          forgetButton(WindowParts::find<QPushButton>(dialog, "forgetButton")),
          closeButton(WindowParts::find<QPushButton>(dialog, "closeButton")) {}

    QTreeWidget* computerList = nullptr;
    QLineEdit* nameEdit = nullptr;
    QLineEdit* macEdit = nullptr;
    QLineEdit* addressEdit = nullptr;
    QLineEdit* relayEdit = nullptr;
    QLabel* messageLabel = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* forgetButton = nullptr;
    QPushButton* closeButton = nullptr;
};
