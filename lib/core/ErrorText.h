// The status text for a failed system call.
#pragma once

#include <QString>

// The system's description of an errno value, without a closing full stop.
QString SystemErrorText(int errnoValue);
