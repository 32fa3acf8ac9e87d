// An allocator whose vectors leave the elements they add by resize() as the memory holds them,
// not zeroed: for memory about to be written whole (a file read into it, a picture decoded or
// grabbed into it), which zeroing first would write twice. resize(count, value) and assign()
// still write what they are given.
#pragma once
#include <memory>
#include <new>
#include <utility>

template <typename T>
struct UnzeroedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UnzeroedAllocator<U>;
  };
  UnzeroedAllocator() = default;
  template <typename U>
  UnzeroedAllocator(const UnzeroedAllocator<U>&) noexcept {}
  template <typename U>
  void construct(U* at) noexcept {
    ::new (static_cast<void*>(at)) U;
  }
  template <typename U, typename... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};
