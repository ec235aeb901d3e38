// File > Computers: the remembered computers in a list, and fields for one
// computer's name, MAC address, IP address and relay. Save remembers what the
// fields hold under the name (another name is another computer), with the
// command line's checks; Forget forgets the selected computer. The
// /etc/ethers entries are the system's: they are not listed here.
#pragma once

#include <QDialog>
#include <QString>

class KnownComputers;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QWidget;

class ComputersDialog : public QDialog {
    Q_OBJECT
public:
    enum Column { Name, Mac, Address, Relay, ColumnCount };

    explicit ComputersDialog(KnownComputers& computers, QWidget* parent = nullptr);

    // Lists the remembered computers as they are now; the one selected stays
    // selected, and the fields keep what they hold.
    void showComputers();
    // Remembers the computer the fields describe, or says in the dialog why
    // it cannot (nothing is changed then).
    void saveComputer();
    void forgetSelected();

signals:
    // The dialog remembered or forgot a computer.
    void computersChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    QString selectedName() const;
    // Selects the computer of that name and fills the fields from it.
    void select(const QString& name);
    void fillFromSelected();
    void refuse(const QString& text, QLineEdit* field);
    void updateButtons();

    KnownComputers& m_computers;

    // Each object name is its member's name without "m_".
    QLabel* m_computerListLabel = nullptr;
    QTreeWidget* m_computerList = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    QLineEdit* m_macEdit = nullptr;
    QLineEdit* m_addressEdit = nullptr;
    QLineEdit* m_relayEdit = nullptr;
    QLabel* m_messageLabel = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_forgetButton = nullptr;
    QPushButton* m_closeButton = nullptr;
};
