// The computers a network scan found, one row each in the order the scan
// reports them (a row's number is the scan's index), for the scan window's
// table. Sorting is left to a proxy over SortRole: addresses and MAC
// addresses sort as numbers, not as text.
#pragma once

#include "core/NetworkScan.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPalette>
#include <QString>

class ScanResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name, Address, Mac, Vendor, Remembered, Status, ColumnCount };
    static constexpr int SortRole = Qt::UserRole;
    // "listed" for a row the list shows, empty for an entry from before the
    // scan whose check failed (a filter's key).
    static constexpr int ListedRole = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;

    void clear();
    // Sets the computer of the row: the next row is added, a row there is
    // replaced; a later one is ignored.
    void setComputer(int row, const ScannedComputer& computer);
    const ScannedComputer& computer(int row) const { return m_rows.at(row).computer; }
    // The computer is remembered now.
    void setRemembered(int row);
    // A status of the row's own (a wake-up's), shown in place of its state.
    void setStatus(int row, const QString& status);
    // The computers that answered.
    int answeringCount() const;
    // Silent computers are greyed in this palette's disabled text colour.
    void setPalette(const QPalette& palette);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    struct Row {
        ScannedComputer computer;
        QString status;
    };
    QString text(const Row& row, int column) const;
    QVariant sortKey(const Row& row, int column) const;
    // The address's tooltip: why it is marked, if it is.
    static QVariant warningTip(const ScannedComputer& computer);
    void rowChanged(int row);

    QList<Row> m_rows;
    QPalette m_palette;
};
