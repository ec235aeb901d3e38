#include "cli/OpenComputerStore.h"

#include "platform/EthersFile.h"

std::unique_ptr<ComputerStore> openComputerStore() {
    return std::make_unique<ComputerStore>(ComputerStore::defaultPath(), EthersFile::defaultPath());
}
