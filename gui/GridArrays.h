#pragma once
// The arrays of the grid's parts: long ones (cells, sort keys) come from the buffers that the process keeps
// for reuse, so that a list opened or sorted again finds its memory in place.
#include "platform/LargeBuffers.h"

#include <new>
#include <utility>
#include <vector>

namespace flexgrid {

template <class T> using GridArray = std::vector<T, LargeBufferAllocator<T>>;

// The stores of texts and of key bytes grow by what is written into them at once: the room they take for
// it is left as it is rather than zeroed first.
template <class T> struct UnzeroedAllocator : LargeBufferAllocator<T> {
    using value_type = T;
    UnzeroedAllocator() noexcept = default;
    template <class U> UnzeroedAllocator(const UnzeroedAllocator<U>&) noexcept {}
    template <class U> struct rebind {
        using other = UnzeroedAllocator<U>;
    };
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
template <class T> using StoreArray = std::vector<T, UnzeroedAllocator<T>>;

}  // namespace flexgrid
