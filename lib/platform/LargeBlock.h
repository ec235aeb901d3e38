// Memory for large in-memory tables, in huge pages where the system offers
// them: one fault then maps 2 MiB instead of 4 KiB, which makes a table of a
// few MiB much faster to build.
#pragma once

#include <cstddef>

inline constexpr std::size_t LargeBlockSize = std::size_t(2) << 20;

// size is rounded up to a multiple of LargeBlockSize; the memory reads as
// zeros. Throws std::bad_alloc when there is none.
void* allocateLargeBlock(std::size_t size);
void freeLargeBlock(void* block, std::size_t size);
// The size allocateLargeBlock really gives for a request.
std::size_t largeBlockRoundUp(std::size_t size);
