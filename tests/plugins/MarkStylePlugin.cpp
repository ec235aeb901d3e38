// A Qt style plugin whose loading leaves a mark: the file that
// LANROUSE_TEST_MARK names is created as soon as the library is loaded.
// Its style, "lanrousemark", is none: the application keeps its own.
#include <QFile>
#include <QStylePlugin>

namespace {

bool leaveMark() {
    QFile mark(qEnvironmentVariable("LANROUSE_TEST_MARK"));
    return mark.open(QIODevice::WriteOnly);
}

[[maybe_unused]] const bool Marked = leaveMark();

} // namespace

class MarkStylePlugin : public QStylePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QStyleFactoryInterface_iid FILE "MarkStylePlugin.json")
public:
    QStyle* create(const QString&) override { return nullptr; }
};

#include "MarkStylePlugin.moc"
