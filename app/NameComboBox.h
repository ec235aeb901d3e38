// The Name field: an editable drop-down of the computers the program knows,
// most recently used first, each shown with its MAC address (one woken
// through a relay marked by an icon and a tool-tip naming the relay). It
// reads and writes like the plain edit box it replaces (text, setText).
#pragma once

#include "core/KnownComputers.h"

#include <QComboBox>

class NameComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit NameComboBox(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    void setMaxLength(int length);

    // Fills the list; the text being edited stays as it is.
    void setComputers(const QList<KnownComputer>& computers);
    // The remembered computer of the highlighted entry of the open list.
    QString highlightedName() const;

    enum Role { MacRole = Qt::UserRole, RememberedRole };

    // The open list is wide enough for each name and its MAC address.
    void showPopup() override;

signals:
    // The list is about to open: the time to bring it up to date.
    void popupAboutToShow();
    // Shift+Del on an entry of the open list.
    void forgetRequested(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
