// The computers the program remembers, kept in computers.conf beside the
// settings file, together with the read-only entries of /etc/ethers.
//
// Every change is saved at once and atomically (a temporary file renamed over
// the old one), under a lock file so that two running windows each apply
// their change to what the other saved. A file that cannot be read as a list
// is never overwritten: it is moved aside and the list starts empty.
#pragma once

#include "core/KnownComputers.h"

#include <QString>

#include <functional>

class ComputerStore : public KnownComputers {
public:
    ComputerStore(const QString& path, const QString& ethersPath);

    // computers.conf in the user's configuration directory, beside the settings.
    static QString defaultPath();

    QList<KnownComputer> all() const override;
    std::optional<KnownComputer> find(const QString& name) const override;
    bool remember(const QString& name, const TMACAddress& mac, const QString& lastAddress) override;
    bool forget(const QString& name) override;

    const QString& path() const { return m_path; }
    // What went wrong with the file, for the status bar: a damaged file moved
    // aside (with the place it went) or a failed save. Each is given once;
    // empty when there is nothing new to say.
    QString takeNotice();

private:
    using Change = std::function<void(QList<KnownComputer>&)>;

    struct Stamp {
        bool exists = false;
        long long inode = 0, size = 0, modifiedNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    Stamp stampOfFile() const;
    // Reads the file when it changed since it was last read or written.
    void refresh() const;
    // The file's list; a damaged one is moved aside and gives nullopt.
    std::optional<QList<KnownComputer>> readFile() const;
    void moveAside(const QString& reason) const;
    // Applies a change to the list on disk (or the one in memory when the
    // file is damaged) and saves the result.
    bool save(const Change& change);

    QString m_path;
    QList<KnownComputer> m_ethers;
    mutable QList<KnownComputer> m_remembered;
    mutable Stamp m_stamp;
    // Set when a damaged file could not be moved aside: it is left alone.
    mutable bool m_readOnly = false;
    mutable QString m_notice;
};
