// The remembered computers and /etc/ethers, as the commands read and update them.
#pragma once

#include "platform/ComputerStore.h"

#include <memory>

// The user's computers.conf and the system's /etc/ethers.
std::unique_ptr<ComputerStore> openComputerStore();
