#include "classes/largebuffer.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace {

constexpr std::size_t HugePage = std::size_t{2} << 20;

std::size_t MappedSize(std::size_t size) { return (size + HugePage - 1) & ~(HugePage - 1); }

}  // namespace

void* AllocateLargeBuffer(std::size_t size) {
  const std::size_t length = MappedSize(size);
  if (length < size) throw std::bad_alloc();
  // One huge page more than needed, so that the buffer can start on a
  // huge-page boundary; the rest is given back at once.
  void* mapped = ::mmap(nullptr, length + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t aligned = (start + HugePage - 1) & ~uintptr_t{HugePage - 1};
  if (aligned > start) ::munmap(mapped, aligned - start);
  const uintptr_t end = start + length + HugePage;
  if (end > aligned + length) ::munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
#ifdef MADV_HUGEPAGE
  ::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);  // a hint; without it the pages are small
#endif
  return reinterpret_cast<void*>(aligned);
}

void FreeLargeBuffer(void* p, std::size_t size) noexcept { ::munmap(p, MappedSize(size)); }
