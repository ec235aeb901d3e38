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

private:
    // Each object name is its member's name without "m_".
    QFrame* m_panel = nullptr;
    QLabel* m_iconLabel = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_platformLabel = nullptr;
    QLabel* m_versionLabel = nullptr;
    QLabel* m_vendorListsLabel = nullptr;
    QLabel* m_commentLabel = nullptr;
    QPushButton* m_okButton = nullptr;
};
