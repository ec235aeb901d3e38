// The About window: the program's icon, name, platform line and version,
// and the vendor lists in use.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    // vendorLists: one line on the vendor lists the window reads.
    explicit AboutDialog(QWidget* owner, const QString& vendorLists = QString());

    QFrame* panMain = nullptr;
    QLabel* imgIcon = nullptr;
    QLabel* labName = nullptr;
    QLabel* labOS = nullptr;
    QLabel* labVersion = nullptr;
    QLabel* labVendors = nullptr;
    QLabel* labComment = nullptr;
    QPushButton* btnOK = nullptr;

    void btnOKClick();
};
