#pragma once
// Buffers of bytes for whole files: memory that is not zeroed before it is
// filled, and that a large file gets in large pages.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// Memory for a large buffer of bytes, in pages the system can map in large
// pieces (transparent huge pages on Linux): a buffer of a few hundred
// megabytes filled from a file then costs a few hundred page faults rather
// than tens of thousands. Raises std::bad_alloc.
void* AllocateLargeBuffer(std::size_t size);
void FreeLargeBuffer(void* p, std::size_t size) noexcept;
constexpr std::size_t LargeBufferSize = std::size_t{8} << 20;

// An allocator whose vectors leave the bytes they grow by unset: a buffer that
// is filled right away (a file read into memory) need not be zeroed first.
// Large buffers come from AllocateLargeBuffer.
template <class T>
struct TNoInitAllocator : std::allocator<T> {
  using value_type = T;
  template <class U>
  struct rebind { using other = TNoInitAllocator<U>; };
  TNoInitAllocator() noexcept = default;
  template <class U>
  TNoInitAllocator(const TNoInitAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    if (n * sizeof(T) >= LargeBufferSize) return static_cast<T*>(AllocateLargeBuffer(n * sizeof(T)));
    return std::allocator<T>::allocate(n);
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (n * sizeof(T) >= LargeBufferSize) return FreeLargeBuffer(p, n * sizeof(T));
    std::allocator<T>::deallocate(p, n);
  }
  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) { ::new (static_cast<void*>(p)) U; }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) { ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...); }
};
using TByteBuffer = std::vector<uint8_t, TNoInitAllocator<uint8_t>>;
