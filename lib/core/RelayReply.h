// What came back from a wake through a relay (WakeRelay): the relay's
// lanrouse prints its wake's JSON object, and with --wait the wait's after
// it, the last line being the result. A relay that could not be reached, or
// had no lanrouse to run, is said here in words of this program.
#pragma once

#include "core/ActionController.h"
#include "core/WakeRelay.h"

#include <QList>
#include <QString>

#include <optional>

struct RelayReply {
    // The relay's result: ok, its status and its exit status (1 when the
    // relay itself failed).
    bool ok = false;
    QString status;
    int exitStatus = 1;
    // The relay's wake: whether its datagrams left, its status, and where
    // they went.
    bool sent = false;
    QString wakeStatus;
    QList<ActionController::WakeUpDestination> destinations;
    // A wait followed, and how it ended.
    bool waited = false;
    std::optional<UpResult> up;
};

// Reads what the relay's ssh to destination printed and how it ended.
RelayReply readRelayReply(const QString& destination, const RelayExit& exit);
