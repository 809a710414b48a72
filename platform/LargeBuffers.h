#pragma once
// Large buffers that the process keeps for the next one who asks: a long array made again (rows read once
// more, a list filled or sorted again) finds its memory already in place, instead of the system handing it
// out once more page by page, which costs far more than filling it. Buffers of megabytes ask for huge pages,
// so that the system maps them in few steps. The kept buffers are bounded (LargeBuffers::kKeptBytes); what
// does not fit goes back to the system, and so does as much as a new buffer takes when none of them fits it.
#include <cstddef>
#include <new>

namespace LargeBuffers {

// Smaller requests are ordinary heap memory.
constexpr std::size_t kMinBytes = 256 * 1024;
// At most this much is kept for reuse.
constexpr std::size_t kKeptBytes = std::size_t(128) << 20;

// A buffer of at least bytes (>= kMinBytes), aligned for any type; throws std::bad_alloc.
void* Take(std::size_t bytes);
// Gives back a buffer of Take.
void Give(void* buffer);
// The bytes kept for reuse now.
std::size_t KeptBytes();

} // namespace LargeBuffers

// An allocator for long arrays: large ones through LargeBuffers, small ones the usual way.
template <class T> struct LargeBufferAllocator {
    using value_type = T;
    LargeBufferAllocator() noexcept = default;
    template <class U> LargeBufferAllocator(const LargeBufferAllocator<U>&) noexcept {}

    T* allocate(std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < LargeBuffers::kMinBytes)
            return static_cast<T*>(::operator new(bytes));
        return static_cast<T*>(LargeBuffers::Take(bytes));
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        if (n * sizeof(T) < LargeBuffers::kMinBytes)
            ::operator delete(p);
        else
            LargeBuffers::Give(p);
    }
    template <class U> bool operator==(const LargeBufferAllocator<U>&) const noexcept { return true; }
};
