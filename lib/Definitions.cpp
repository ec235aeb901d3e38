/*
 * Answers that ARP is unavailable on every call, without asking the system.
 */
#include "Definitions.h"

bool ARPAvailable() { return false; }
