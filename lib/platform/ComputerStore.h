// The computers the program remembers, kept in computers.conf beside the
// settings file, together with the read-only entries of /etc/ethers.
//
// Every change is made to the list in memory at once and saved atomically (a
// temporary file renamed over the old one), under a lock file so that two
// running programs each apply their changes to what the other saved. While
// another program holds the lock the save is tried again from the event
// loop, for up to 10 s; nothing waits. A line that cannot be read as a
// computer, and one whose name a more recently used line has, is named once
// and kept as it was: each save writes it back, after the computers. A file
// that is no list at all (not text, over 1 MiB, or not readable) is never
// overwritten: it is moved aside and the list starts empty.
//
// The file and its lock are only ever regular files of the user's own: they
// are opened without following a link and without waiting on a FIFO or a
// device, and the file is read from the descriptor that was checked. Anything
// else in their place (a link, a FIFO, a device, another user's file) is
// left alone and said (refusal()): nothing is read, written or created.
#pragma once

#include "core/KnownComputers.h"

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>

class ComputerStore : public KnownComputers {
    Q_OBJECT
public:
    ComputerStore(const QString& path, const QString& ethersPath, QObject* parent = nullptr);
    ~ComputerStore() override;

    // computers.conf in the user's configuration directory, beside the settings;
    // empty when the system names none (nothing is then saved).
    static QString defaultPath();

    QList<KnownComputer> all() const override;
    std::optional<KnownComputer> find(const QString& name) const override;
    using KnownComputers::remember;
    std::optional<quint64> remember(const QString& name, const MacAddress& mac,
                                    const QString& lastAddress,
                                    const std::optional<QString>& relay) override;
    std::optional<quint64> forget(const QString& name) override;

    const QString& path() const { return m_path; }
    // Why a file of the store's (the list or its lock) is left alone.
    enum class Refused : std::uint8_t { No, NotRegular, OtherOwner };
    // Lines that could not be read or are hidden (the first one's number),
    // a damaged file moved aside (with the place it went), or a file that is
    // not a regular file of the user's own (refusal()).
    QString takeNotice() override;
    SaveFailure lastSaveFailure() const override;
    QString refusal() const override;

private:
    using Change = std::function<void(QList<KnownComputer>&)>;

    struct Stamp {
        bool exists = false;
        long long inode = 0, size = 0, modifiedNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    Stamp stampOfFile() const;
    // What the file holds: the computers, the lines that are none, and those
    // of computers whose names another has.
    struct FileList {
        QList<KnownComputer> computers;
        QList<QByteArray> badLines;
        QList<QByteArray> hiddenLines;
    };

    // Reads the file when it changed since it was last read or written.
    void refresh() const;
    // The file's list; a damaged one is moved aside, and one that is not a
    // regular file of the user's own left alone (m_refused): nullopt.
    std::optional<FileList> readFile() const;
    // Makes what was read the list this store shows.
    void takeList(FileList list) const;
    void moveAside(const QString& reason) const;
    // Notes a save that failed with this errno value (or, when it is 0,
    // QSaveFile's text): false.
    bool saveFailed(int error, const QString& fileError = {});
    // Notes a save that failed because file is not a regular file of the
    // user's own: false.
    bool saveRefused(const QString& file, Refused refused);
    // refusal() as the file was last found.
    QString refusalText() const;
    // The changes not saved yet, applied to list.
    void applyPending(QList<KnownComputer>& list) const;
    // Makes a change to the list in memory and starts saving it: its id.
    quint64 change(const Change& change);
    // One try at the lock: the pending changes are saved and told, or the
    // retry timer is started while another program holds it.
    void trySave();
    // Applies the pending changes to the list on disk (or the one in memory
    // when the file is damaged) and saves the result: whether it was saved.
    // Nothing is done while another program holds the lock and mayWait.
    std::optional<bool> lockAndSave(bool mayWait);
    // Tells the end of the save of every pending change.
    void finishSaves(bool saved);

    QString m_path;
    QList<KnownComputer> m_ethers;
    mutable QList<KnownComputer> m_remembered;
    mutable QList<QByteArray> m_badLines;
    mutable QList<QByteArray> m_hiddenLines;
    // The bad and hidden lines last named in a notice: each is named once.
    mutable QList<QByteArray> m_toldBadLines;
    mutable QList<QByteArray> m_toldHiddenLines;
    mutable Stamp m_stamp;
    // The errno value of moving a damaged file aside that failed: the file
    // is then left alone, and nothing is saved. 0 otherwise.
    mutable int m_leftAlone = 0;
    // Why the file was last found not to be a regular file of the user's own:
    // it is then neither read nor written until it changes.
    mutable Refused m_refused = Refused::No;
    mutable QString m_notice;
    // The last save that failed: an errno value, or QSaveFile's text when
    // that is 0, or the file (the list's or its lock) that was refused. The
    // reason's text is made when it is asked for.
    struct SaveError {
        int error = 0;
        QString fileError;
        QString refusedFile;
        Refused refused = Refused::No;
    };
    std::optional<SaveError> m_saveError;

    // A change not saved yet, and the id its save is told by.
    struct Pending {
        quint64 id = 0;
        Change change;
    };
    QList<Pending> m_pending;
    quint64 m_lastChange = 0;
    bool m_reporting = false;
    QTimer m_retry;
    QElapsedTimer m_waited;
};
