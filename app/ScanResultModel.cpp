/*
 * Keeps the scan's rows in m_rows and answers a view's questions about them by role: text, sort
 * key, filter key, icon, tooltip and colour. Changes come in through the setters, which edit a row
 * and then announce the cells concerned; the view then comes back through data(), which hands the
 * work to text(), sortKey() and warningTip(). No answer is cached, so announcing a change is all a
 * setter must do beyond storing it. Rows are added only at the end and removed only all together,
 * so a row number keeps its meaning until clear().
 */
#include "app/ScanResultModel.h"

#include "core/ForeignText.h"

#include <QApplication>
#include <QStringList>
#include <QStyle>

#include <algorithm>

namespace {

quint64 macNumber(const MacAddress& mac) {
    // Each pass moves the earlier octets up by eight bits, so the first one weighs most: 0x1A
    // followed by 0x2B gives 0x1A2B.
    quint64 number = 0;
    for (const auto octet : mac)
        number = number << 8 | octet;
    return number;
}

} // namespace

void ScanResultModel::clear() {
    // A reset makes views and proxies drop every index they hold; the rows may go only between the
    // two calls.
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void ScanResultModel::setComputer(int row, const ScannedComputer& computer) {
    // The row equal to the count is the one that is appended, so the list never gets a gap: with 3
    // rows, 0 to 2 replace, 3 appends, and 4 or -1 does nothing.
    const int count = static_cast<int>(m_rows.size());
    if (row < 0 || row > count)
        return;
    if (row == count) {
        beginInsertRows(QModelIndex(), row, row);
        m_rows.append({computer, QString()});
        endInsertRows();
        return;
    }
    // What the list says since the scan began stays so: a Remember made here.
    const bool remembered = m_rows[row].computer.remembered;
    // Only the computer is replaced. The row's own status stays and goes on hiding the computed
    // state.
    m_rows[row].computer = computer;
    m_rows[row].computer.remembered = computer.remembered || remembered;
    rowChanged(row);
}

void ScanResultModel::setRemembered(int row) {
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row].computer.remembered = true;
    rowChanged(row);
}

// An empty status gives the cell back to the state that text() works out from the computer.
void ScanResultModel::setStatus(int row, const QString& status) {
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row].status = status;
    // The status text feeds no other column, so one cell is enough here, unlike in rowChanged().
    const QModelIndex cell = index(row, Status);
    emit dataChanged(cell, cell);
}

int ScanResultModel::answeringCount() const {
    // An entry still being checked does not count, even if its answering flag is set.
    return static_cast<int>(std::count_if(m_rows.begin(), m_rows.end(), [](const Row& row) {
        return row.computer.answering && !row.computer.checking;
    }));
}

void ScanResultModel::setPalette(const QPalette& palette) {
    m_palette = palette;
    // An empty table has no last row to build an index from. Naming the role tells views that only
    // the colour changed.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1), {Qt::ForegroundRole});
}

int ScanResultModel::rowCount(const QModelIndex& parent) const {
    // Cells have no children, so a valid parent must give 0, or the table would look like a tree.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ScanResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString ScanResultModel::text(const Row& row, int column) const {
    const ScannedComputer& computer = row.computer;
    switch (column) {
    case Name:
        return computer.name;
    case Address:
        // Address 0 stands for no address and leaves the cell empty.
        return computer.address != 0 ? ipToText(computer.address) : QString();
    case Mac:
        return macAddressText(computer.mac);
    case Vendor:
        return computer.vendor ? escapedText(computer.vendor->organization) : QString();
    case Remembered:
        return computer.remembered ? tr("Yes") : QStringLiteral("—");
    case Status:
        // The order is the priority, as the cell has room for one message. A computer with both
        // unasked replies and a conflict shows only the first here, while warningTip() lists both.
        if (!row.status.isEmpty())
            return row.status;
        if (computer.checking)
            return tr("checking…");
        // Before the conflict it may make: of the MAC addresses of the
        // address, this one is the suspect.
        if (computer.unasked())
            return tr("sends ARP replies nobody asked for");
        if (computer.conflict())
            return tr("address conflict");
        // An empty cell is the normal case: the computer answered and there is nothing to report.
        return computer.answering ? QString() : tr("not answering");
    default:
        return {};
    }
}

// With nothing to warn about, the result is an invalid QVariant, for which a view shows no
// tooltip.
QVariant ScanResultModel::warningTip(const ScannedComputer& computer) {
    QStringList tips;
    if (computer.unasked())
        tips << tr("Sends ARP replies nobody asked for (%n in this scan): the mark of ARP "
                   "poisoning",
                   "", computer.unaskedReplies);
    if (computer.conflict()) {
        QStringList others;
        for (const MacAddress& other : computer.otherMacs)
            others << macAddressText(other);
        tips << tr("Address conflict: %1 answered for this address too")
                    .arg(others.join(QStringLiteral(", ")));
    }
    if (tips.isEmpty())
        return {};
    return tips.join(QLatin1Char('\n'));
}

// Numbers go out as numeric variants so that a proxy compares them by value: as text "10" would
// come before "9". The other columns sort by the text they show, which for the status is the
// translated one.
QVariant ScanResultModel::sortKey(const Row& row, int column) const {
    switch (column) {
    case Address:
        return quint64(row.computer.address);
    case Mac:
        return macNumber(row.computer.mac);
    case Remembered:
        // Gives 0 or 1, so in ascending order the computers not remembered come first.
        return int(row.computer.remembered);
    default:
        return text(row, column);
    }
}

QVariant ScanResultModel::data(const QModelIndex& index, int role) const {
    // This check must come before m_rows.at(), which requires a row inside the list.
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= ColumnCount)
        return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return text(row, index.column());
    case Qt::AccessibleTextRole:
        // A screen reader would read the dash by its name.
        if (index.column() == Remembered && !row.computer.remembered)
            return tr("No");
        return text(row, index.column());
    case SortRole:
        return sortKey(row, index.column());
    case ListedRole:
        return row.computer.listed() ? QStringLiteral("listed") : QString();
    case Qt::DecorationRole:
        // Every computer of an address conflict, and one that sends unasked
        // ARP replies, is marked where its address is.
        if (index.column() == Address && (row.computer.conflict() || row.computer.unasked()))
            return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
        return {};
    case Qt::ToolTipRole:
        return index.column() == Address ? warningTip(row.computer) : QVariant();
    case Qt::ForegroundRole:
        // The exact opposite of the test in answeringCount(), so the greyed rows are those left
        // out of the count. Keep the two in step.
        if (!row.computer.answering || row.computer.checking)
            return m_palette.brush(QPalette::Disabled, QPalette::Text);
        return {};
    default:
        return {};
    }
}

QVariant ScanResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Row headers and the other roles keep Qt's default, which numbers the rows from 1.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Name:
        return tr("Name");
    case Address:
        return tr("IP");
    case Mac:
        return tr("MAC");
    case Vendor:
        return tr("Vendor");
    case Remembered:
        return tr("Remembered");
    case Status:
        return tr("Status");
    default:
        return {};
    }
}

void ScanResultModel::rowChanged(int row) {
    // The whole row and all roles are announced, because one flag of a computer can change its
    // text, icon, tooltip and colour in several columns.
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}
