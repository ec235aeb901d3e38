// The changes one part of the program makes to the known computers, each
// matched by its id with the end of its save. The list may tell that end
// before the call that made the change returns, while its id is not known
// yet: the end is then kept until the call has returned.
#pragma once

#include "core/KnownComputers.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class ChangeSaves : public QObject {
    Q_OBJECT
public:
    explicit ChangeSaves(KnownComputers& computers, QObject* parent = nullptr);

    // Makes a change by a call of remember or forget, under a name this
    // part knows it by: false when the list refused it.
    bool make(const std::function<std::optional<quint64>()>& change, const QString& name);
    // Whether a change made has not been saved yet.
    bool saving() const { return !m_names.isEmpty(); }

signals:
    // The save of a change made by make ended, perhaps before make returned.
    void saveEnded(const QString& name, bool saved);

private:
    void saveFinished(quint64 change, bool saved);

    QHash<quint64, QString> m_names; // the changes whose saves have not ended
    QHash<quint64, bool> m_endedEarly;
    bool m_making = false;
};
