// PLACEHOLDER (replaced by the ARP work): the system's ARP services.
#pragma once

bool ARPAvailable();
