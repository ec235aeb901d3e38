// The computers whose MAC addresses the program knows by name: those it has
// remembered after a successful Get MAC or Wake Up, and the system's
// /etc/ethers entries, which it reads but never writes.
#pragma once

#include "core/Addresses.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

struct KnownComputer {
    enum class Source : std::uint8_t { Remembered, Ethers };

    QString name; // as typed, or a dotted quad when an address was typed
    MacAddress mac{};
    QString lastAddress; // the last IPv4 address seen; may be empty
    QDateTime lastUsed;  // UTC; invalid for /etc/ethers entries
    Source source = Source::Remembered;
    // The ssh destination of the computer on its network that wakes it
    // (WakeRelay); empty: woken from here.
    QString relay{};
};

// Why a save failed: the file it was to write, and the reason in the
// system's words.
struct SaveFailure {
    QString file;
    QString reason;
};

// Each change is made to the list at once and then saved; the call that
// makes it gives the change's id (distinct for every change of one list), and
// saveFinished tells the end of its save by that id, perhaps before the call
// returns (ChangeSaves matches the two).
class KnownComputers : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Remembered computers, most recently used first, then the /etc/ethers
    // entries whose names no remembered computer has.
    virtual QList<KnownComputer> all() const = 0;
    // Names compare as ComputerListFile::sameName compares them (compatibility
    // forms and case folded); a remembered computer wins over an /etc/ethers
    // entry of the same name.
    virtual std::optional<KnownComputer> find(const QString& name) const = 0;
    // Adds or refreshes a computer and starts saving the list: the change's
    // id. An empty name is never remembered: nullopt when the change was
    // refused. An empty address keeps the one remembered before. relay
    // replaces the computer's relay (an empty one: none); without it (a
    // refresh by a wake or Get MAC) the relay it had is kept.
    virtual std::optional<quint64> remember(const QString& name, const MacAddress& mac,
                                            const QString& lastAddress,
                                            const std::optional<QString>& relay) = 0;
    std::optional<quint64> remember(const QString& name, const MacAddress& mac,
                                    const QString& lastAddress) {
        return remember(name, mac, lastAddress, std::nullopt);
    }
    // Removes a remembered computer; /etc/ethers entries cannot be forgotten.
    // The change's id; nullopt when no remembered computer has that name.
    virtual std::optional<quint64> forget(const QString& name) = 0;
    // What went wrong in reading the stored list, for the status line, given
    // once: lines it could not read, a damaged file moved aside. Empty when
    // there is nothing new.
    virtual QString takeNotice() { return {}; }
    // The last save that failed; empty when none has.
    virtual SaveFailure lastSaveFailure() const { return {}; }
    // Why the remembered computers are neither read nor written (their file
    // is not a regular file of the user's own), naming the file; empty when
    // they are. It is a notice too, given once.
    virtual QString refusal() const { return {}; }

signals:
    // One for each change remember or forget made, by its id, in the order
    // they were made: whether the list holding it was saved. A save that
    // wrote several changes tells each.
    void saveFinished(quint64 change, bool saved);
};
