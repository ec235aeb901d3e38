// The remembered computers and /etc/ethers, as the commands read and update them.
#pragma once

#include "core/KnownComputers.h"

#include <memory>

std::unique_ptr<KnownComputers> OpenComputerStore();
