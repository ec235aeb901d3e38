// The About window: the program's icon, name, platform line and version.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* owner);

    QFrame* panMain = nullptr;
    QLabel* imgIcon = nullptr;
    QLabel* labName = nullptr;
    QLabel* labOS = nullptr;
    QLabel* labVersion = nullptr;
    QLabel* labComment = nullptr;
    QPushButton* btnOK = nullptr;

    void btnOKClick();
};
