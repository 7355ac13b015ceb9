#pragma once
// Buffers of bytes for whole files: memory that is not zeroed before it is
// filled.
//
// A large buffer is plain memory of the heap, in the system's small pages.
// Asking for huge pages (madvise(MADV_HUGEPAGE) on Linux) makes a fresh
// process that fills a buffer of a few hundred megabytes a few seconds after
// the last one three to four times slower (bench/savewrite_bench.cpp,
// `savetool show` of 256 MiB): free blocks of huge-page size are what a
// virtual machine hands back to its host after two seconds (free page
// reporting) and what the kernel compacts for, so every huge page is then
// fetched anew, while small pages come from the pieces that stay.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// An allocator whose vectors leave the bytes they grow by unset: a buffer that
// is filled right away (a file read into memory) need not be zeroed first.
template <class T>
struct TNoInitAllocator : std::allocator<T> {
  using value_type = T;
  template <class U>
  struct rebind { using other = TNoInitAllocator<U>; };
  TNoInitAllocator() noexcept = default;
  template <class U>
  TNoInitAllocator(const TNoInitAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) { ::new (static_cast<void*>(p)) U; }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) { ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...); }
};
using TByteBuffer = std::vector<uint8_t, TNoInitAllocator<uint8_t>>;
