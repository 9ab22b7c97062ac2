// The counting global operator new: linked into a program with HeapAllocations, which lives in
// this file for that reason.
#include "platform/engine/HeapCount.h"

#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer is detected in two ways, by GCC's macro and by Clang's __has_feature. With 0 the
// operators below are left out and the count stays zero.
#define FURROW_HEAP_COUNT 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FURROW_HEAP_COUNT 0
#endif
#endif
#ifndef FURROW_HEAP_COUNT
#define FURROW_HEAP_COUNT 1
#endif

namespace {

// Per thread: the frame's count is not the audio mixer's or the store's writer's.
thread_local std::uint64_t t_allocations = 0;

#if FURROW_HEAP_COUNT
// Counts the request before trying it, so a failed allocation counts too. It never returns null:
// failure throws bad_alloc.
void* Allocate(std::size_t size, std::size_t alignment) {
    ++t_allocations;
    // malloc(0) may return null, which would be taken below for a lack of memory; operator new
    // must give a real pointer even for size zero.
    if (size == 0) size = 1;
    void* p = nullptr;
    if (alignment <= alignof(std::max_align_t)) {
        p = std::malloc(size);
    } else {
        // aligned_alloc wants a size that is a multiple of the alignment, so it is rounded up: 100
        // bytes at alignment 64 give 163 / 64 * 64 = 128.
        const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
        p = std::aligned_alloc(alignment, rounded);
    }
    if (!p) throw std::bad_alloc();
    return p;
}

// The nothrow forms report failure as null. The exception has to be caught here, since leaving a
// noexcept function would end the program.
void* AllocateNoThrow(std::size_t size, std::size_t alignment) noexcept {
    try {
        return Allocate(size, alignment);
    } catch (...) {
        return nullptr;
    }
}
#endif

}  // namespace

namespace furrow {

// Reads the calling thread's counter only, so both readings of a difference must come from the
// same thread. Frees do not lower it.
std::uint64_t HeapAllocations() {
    return t_allocations;
}

bool HeapAllocationsCounted() {
    return FURROW_HEAP_COUNT != 0;
}

}  // namespace furrow

#if FURROW_HEAP_COUNT
// Alignments up to this one are served by plain malloc; the forms of new without an alignment
// argument pass it.
constexpr std::size_t kPlain = alignof(std::max_align_t);

// Every form of new and delete is replaced together, so memory from these allocators always goes
// back through the matching free.
void* operator new(std::size_t size) {
    return Allocate(size, kPlain);
}
void* operator new[](std::size_t size) {
    return Allocate(size, kPlain);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return AllocateNoThrow(size, kPlain);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return AllocateNoThrow(size, kPlain);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateNoThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateNoThrow(size, static_cast<std::size_t>(alignment));
}
// malloc and aligned_alloc memory are both released with free, so all the forms of delete are
// alike and can ignore the size and alignment they are given. A null pointer is fine, as free
// ignores it.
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
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
// The nothrow deletes are called by the language itself, when a constructor throws inside a
// nothrow new.
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
#endif
