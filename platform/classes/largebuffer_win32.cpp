#include "classes/largebuffer.h"

// Windows gives large pages only to a process holding a privilege that a
// player's account does not have; the plain heap it is.
void* AllocateLargeBuffer(std::size_t size) { return ::operator new(size); }
void FreeLargeBuffer(void* p, std::size_t) noexcept { ::operator delete(p); }
