// Windows-style error codes for errno values and back, so results reported in
// the program's Windows error numbering read as the system's own texts.
#pragma once

#include <cstdint>

// An errno value without a Windows counterpart travels as this bit (the
// customer bit of Windows error codes) plus the errno value.
inline constexpr std::uint32_t ApplicationErrorBit = 0x20000000u;

// 0 for errno 0; the Windows code for a known errno; otherwise
// ApplicationErrorBit | errnoValue.
std::uint32_t WinErrorFromErrno(int errnoValue);
// 0 when the code has no errno counterpart.
int ErrnoFromWinError(std::uint32_t code);
