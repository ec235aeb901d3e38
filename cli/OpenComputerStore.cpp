#include "cli/OpenComputerStore.h"

// TODO(store): until the computer store is in the tree, no computer is known
// and none is remembered. This is the one place that opens it.
namespace {

class NoComputers : public KnownComputers {
public:
    QList<KnownComputer> all() const override { return {}; }
    std::optional<KnownComputer> find(const QString&) const override { return std::nullopt; }
    bool remember(const QString&, const TMACAddress&, const QString&) override { return true; }
    bool forget(const QString&) override { return false; }
};

} // namespace

std::unique_ptr<KnownComputers> OpenComputerStore() {
    return std::make_unique<NoComputers>();
}
