/*
 * Turns typed text into values fit to store, one field after another, and stops at the first that
 * fails. The result then carries that field and a message to show; fields after it keep their
 * defaults. Callers must test ok() before they use the values, since those already read stay
 * filled in after a refusal.
 */
#include "core/ComputerInput.h"

#include "core/ActionController.h"
#include "core/ComputerListFile.h"
#include "core/ForeignText.h"
#include "core/WakeRelay.h"

#include <QCoreApplication>

QString notARelayText(const QString& relay) {
    return QCoreApplication::translate("ComputerInput",
                                       "'%1' is no relay: give an ssh destination, for example "
                                       "user@host or host:port.")
        .arg(escapedText(relay));
}

ComputerInput checkComputerInput(const QString& name, const QString& mac, const QString& address,
                                 const QString& relay) {
    ComputerInput input;
    // storableName gives an empty string for every kind of refusal, so the typed name is looked at
    // again below to choose the message: a showable name of 256 characters gets the one about
    // length.
    input.name = ComputerListFile::storableName(name);
    if (input.name.isEmpty()) {
        input.refused = ComputerInput::Field::Name;
        // Quoted escaped: what was typed may be a terminal's control.
        if (!isShowableName(name.trimmed()))
            input.why = QCoreApplication::translate("ComputerInput",
                                                    "'%1' cannot be remembered: it holds "
                                                    "characters that could hide what it says.")
                            .arg(escapedText(name));
        else
            input.why = QCoreApplication::translate("ComputerInput",
                                                    "'%1' cannot be remembered: a name is 1 to %2 "
                                                    "characters, without control characters.")
                            .arg(escapedText(name))
                            .arg(ComputerListFile::MaxNameLength);
        return input;
    }
    // Wherever a target is read, an address is an address: it cannot name
    // a computer.
    if (readsAsAddress(input.name)) {
        input.refused = ComputerInput::Field::Name;
        // Quoted as it is: a name that storableName returned has passed isShowableName.
        input.why = QCoreApplication::translate("ComputerInput",
                                                "'%1' reads as an address, not a name: give the "
                                                "computer a name of its own.")
                        .arg(input.name);
        return input;
    }
    const std::optional<MacAddress> parsedMac = macFromText(mac.trimmed());
    if (!parsedMac) {
        input.refused = ComputerInput::Field::Mac;
        input.why = ActionController::tr("Incorrect MAC Address");
        return input;
    }
    input.mac = *parsedMac;
    const QString typedAddress = address.trimmed();
    input.address = ComputerListFile::storableAddress(typedAddress);
    // An empty result alone is no error, as a blank field gives one too. Only text that was typed
    // and came back empty is refused, which includes an address that reads as 0.
    if (!typedAddress.isEmpty() && input.address.isEmpty()) {
        input.refused = ComputerInput::Field::Address;
        input.why = ActionController::tr("Incorrect IP Address");
        return input;
    }
    input.relay = relay.trimmed();
    // No relay is a valid choice, so isRelay is asked only about text. A refused relay stays in
    // the result; the message quotes it escaped.
    if (!input.relay.isEmpty() && !isRelay(input.relay)) {
        input.refused = ComputerInput::Field::Relay;
        input.why = notARelayText(input.relay);
    }
    return input;
}
