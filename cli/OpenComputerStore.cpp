/*
 * Builds the store from the default computers and ethers paths.
 */
#include "cli/OpenComputerStore.h"

#include "core/EthersFile.h"

std::unique_ptr<ComputerStore> openComputerStore() {
    return std::make_unique<ComputerStore>(ComputerStore::defaultPath(), EthersFile::defaultPath());
}
