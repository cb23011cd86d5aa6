// Animal-number hash: open addressing over a table of int32 slots 1..size
// (table[0] unused). Home slot |(key*433 wrapped to 32 bits) rem size| + 1, then
// every second slot: s := ((s + 1) mod size) + 1.
#pragma once

#include <cstdint>

namespace tav {

enum HashMode : int { kHashInit = -1, kHashFind = 0, kHashInsert = 1 };

// NHASH: init clears the table and the count (returns -1); find returns the slot
// holding key or 0; insert adds an absent key in the first empty slot of its probe
// sequence and returns the slot holding it. Key 0 is never stored (returns 0).
// Insert stops the run with code 261 when the table is more than 0.9 full and with
// code 41 when the whole probe sequence is full; find then simply answers 0.
int32_t nhash(int32_t key, int mode, int32_t* table, int32_t size, int32_t& count);

// Home slot of a key in a table of `size` slots (size >= 1).
int32_t nhash_home(int32_t key, int32_t size);

}  // namespace tav
