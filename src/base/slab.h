// Blocks of middle size (a table of a few hundred KB) carved one after another from
// large mapped slabs in 2 MiB pages. Mapped one by one, such tables would each take
// hundreds of 4 KB page faults to fill, and a page fault costs far more than the
// zeroing of its page on a virtual machine; given a 2 MiB page each, they would waste
// most of it. Packed into slabs they share large pages.
//
// A block is zero-filled and aligned to 64 bytes. A block given back is kept for the
// next blocks (joined with free neighbours), so memory is not lost when a table is
// replaced or a run's tables go.
#pragma once

#include <cstddef>

namespace tav {

// Blocks from kSlabMin bytes up are carved from slabs.
inline constexpr size_t kSlabMin = size_t{64} << 10;

// A zero-filled block of `bytes` (kSlabMin up to a few MB), or nullptr where the
// system gives no mapping.
void* slab_block(size_t bytes);

// Gives back a block of slab_block(bytes); false (and nothing done) when p does not
// lie in a slab.
bool slab_free(void* p, size_t bytes);

// Bytes of the slabs in blocks now (for tests).
size_t slab_bytes_held();

}  // namespace tav
