// The status text for a failed system call.
#pragma once

#include <QString>

// The system's description of an errno value, without a closing full stop.
QString systemErrorText(int errnoValue);

// A system's description made fit for the status line: the blanks, line
// ends and full stops it ends with removed; "Error #N" when nothing is left.
QString statusLineErrorText(const QString& description, int errnoValue);

// The same followed by its number, as the socket messages show it
// ("Permission denied (#13)"); "No Error" for 0.
QString socketErrorText(int errnoValue);
