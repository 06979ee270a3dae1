// Counts every heap allocation of the program that includes it, through replaced global
// allocation functions. They are definitions: include this in one source file of a binary only.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace testsupport {

/// Allocations so far; what a piece of work allocates is the difference around it.
inline std::atomic<long long> heapAllocations{0};

inline void* countedAllocation(std::size_t size, std::size_t align = 0) {
    ++heapAllocations;
    if (size == 0) size = 1;
    void* p =
        align ? std::aligned_alloc(align, (size + align - 1) / align * align) : std::malloc(size);
    if (!p) throw std::bad_alloc();
    return p;
}

}  // namespace testsupport

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    return testsupport::countedAllocation(size);
}
void* operator new[](std::size_t size) {
    return testsupport::countedAllocation(size);
}
void* operator new(std::size_t size, std::align_val_t a) {
    return testsupport::countedAllocation(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return testsupport::countedAllocation(size, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop
