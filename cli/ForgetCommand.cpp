/*
 * Looks the computer up, asks the store to forget it through m_saves, and reports either the
 * removal or why nothing was removed. The end of a save arrives separately, through saveEnded, and
 * goes to computerSaved.
 */
#include "cli/ForgetCommand.h"

#include "core/ActionController.h"
#include "core/ForeignText.h"
#include "core/KnownComputers.h"

#include <QCoreApplication>

ForgetCommand::ForgetCommand(const Services& services, const CommandOutput& output,
                             const CommandLine& line, QObject* parent)
    : Command(services, output, line, parent), m_saves(services.computers) {
    connect(&m_saves, &ChangeSaves::saveEnded, this,
            [this](const QString&, bool saved) { computerSaved(saved); });
}

void ForgetCommand::start() {
    if (failIfListRefused())
        return;
    const QString asked = line().target.trimmed();
    KnownComputers& computers = services().computers;
    // Looked up before the removal, while the entry can still be found. The copy supplies the
    // stored name for the messages and, on refusal, the source that tells an /etc/ethers entry
    // from an unknown name.
    const std::optional<KnownComputer> known = computers.find(asked);
    const QString name = known ? known->name : asked;
    if (line().json) {
        // The local name hides the method name(), which gives the command's name, hence this->.
        QJsonObject object = CommandOutput::outcome(this->name(), true, ActionController::tr("OK"));
        object.insert(QStringLiteral("name"), name);
        setResult(object);
    }
    // The success object is already set at this point; when the change is refused, the failure
    // object is set in its turn.
    if (!m_saves.make([&] { return computers.forget(asked); }, name)) {
        const bool ethers = known && known->source == KnownComputer::Source::Ethers;
        const QString status =
            ethers ? QCoreApplication::translate(
                         "CommandRunner",
                         "%1 is an /etc/ethers entry: /etc/ethers entries cannot be forgotten")
                         .arg(name)
                   : QCoreApplication::translate("CommandRunner",
                                                 "No remembered computer is named '%1'")
                         .arg(escapedText(asked));
        if (line().json) {
            QJsonObject object = CommandOutput::outcome(this->name(), false, status);
            object.insert(QStringLiteral("name"), name);
            setResult(object);
        }
        fail(status);
        return;
    }
    if (!line().json)
        output().line(QCoreApplication::translate("CommandRunner", "Forgot %1").arg(name));
    finish(Success);
}
