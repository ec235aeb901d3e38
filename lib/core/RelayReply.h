// What came back from a wake through a relay (WakeRelay): the relay's
// lanrouse prints its wake's JSON object, and with --wait the wait's after
// it, the last line being the result. A relay that could not be reached, or
// had no lanrouse to run, is said here in words of this program.
//
// The answer is checked, not believed: it is a success only when ssh ended
// normally with 0 and the result says "ok": true with an exit status of 0.
// An exit status lanrouse never gives, a status of more than one line, a
// wait longer than the one asked, or a result that disagrees with how ssh
// ended is refused: a failure (exit status 1) that says why, with nothing
// else of the answer kept. The texts that are kept are escaped
// (escapedText): they reach a terminal or the window as they are.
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

// Reads what the relay's ssh printed for wake and how it ended.
RelayReply readRelayReply(const RelayWake& wake, const RelayExit& exit);
