// Windows-style error codes for errno values and back, so results reported in
// the program's Windows error numbering read as the system's own texts.
#pragma once

#include <cstdint>

std::uint32_t WinErrorFromErrno(int errnoValue);
// 0 when the code has no errno counterpart.
int ErrnoFromWinError(std::uint32_t code);
