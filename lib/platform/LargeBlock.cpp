#include "platform/LargeBlock.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>

std::size_t largeBlockRoundUp(std::size_t size) {
    return (size + LargeBlockSize - 1) / LargeBlockSize * LargeBlockSize;
}

void* allocateLargeBlock(std::size_t size) {
    size = largeBlockRoundUp(size == 0 ? 1 : size);
    // Map one block more than asked, then give back the ends so the block
    // starts on a huge-page boundary.
    const std::size_t mapped = size + LargeBlockSize;
    void* region =
        ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED)
        throw std::bad_alloc();
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(region);
    const std::uintptr_t aligned = (start + LargeBlockSize - 1) & ~(LargeBlockSize - 1);
    if (aligned > start)
        ::munmap(region, aligned - start);
    const std::uintptr_t end = start + mapped;
    if (end > aligned + size)
        ::munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
    void* block = reinterpret_cast<void*>(aligned);
    ::madvise(block, size, MADV_HUGEPAGE); // only a wish: ordinary pages serve too
    return block;
}

void freeLargeBlock(void* block, std::size_t size) {
    if (block)
        ::munmap(block, largeBlockRoundUp(size == 0 ? 1 : size));
}
