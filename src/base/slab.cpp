#include "base/slab.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tav {

namespace {

constexpr size_t kPage = size_t{2} << 20;
// A slab's address space; only its written pages take memory.
constexpr size_t kSlabBytes = size_t{64} << 20;
constexpr size_t kMaxSlabs = 64;
constexpr size_t kAlign = 64;

// A free range of one slab.
struct Gap {
  char* at;
  size_t bytes;
  size_t slab;
};

struct Slabs {
  std::mutex mu;
  char* base[kMaxSlabs] = {};
  size_t count = 0;
  size_t used = 0;   // bytes carved from the last slab so far
  size_t dirty = 0;  // of the last slab, the bytes ever carved (given back ones are not zero)
  size_t held = 0;  // bytes in blocks
  std::vector<Gap> gaps;  // by address, neighbours of one slab joined
};

// Never destroyed: tables that live until the process ends (static ones included)
// give their blocks back while it ends.
Slabs& slabs() {
  static Slabs* s = new Slabs;
  return *s;
}

// A new slab aligned to a large page, or nullptr.
char* map_slab() {
#if defined(__linux__)
  void* p = ::mmap(nullptr, kSlabBytes + kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                   -1, 0);
  if (p == MAP_FAILED) return nullptr;
  const uintptr_t at = reinterpret_cast<uintptr_t>(p);
  const uintptr_t aligned = (at + kPage - 1) / kPage * kPage;
  if (aligned > at) ::munmap(p, aligned - at);
  const uintptr_t end = at + kSlabBytes + kPage;
  if (end > aligned + kSlabBytes) ::munmap(reinterpret_cast<void*>(aligned + kSlabBytes), end - aligned - kSlabBytes);
#if defined(MADV_HUGEPAGE)
  ::madvise(reinterpret_cast<void*>(aligned), kSlabBytes, MADV_HUGEPAGE);  // a hint only
#endif
  return reinterpret_cast<char*>(aligned);
#else
  return nullptr;
#endif
}

size_t rounded(size_t bytes) { return (bytes + kAlign - 1) / kAlign * kAlign; }

// The slab holding p, or kMaxSlabs.
size_t slab_of(const Slabs& s, const void* p) {
  const char* c = static_cast<const char*>(p);
  for (size_t i = 0; i < s.count; ++i) {
    if (c >= s.base[i] && c < s.base[i] + kSlabBytes) return i;
  }
  return kMaxSlabs;
}

// A block from the first gap that holds it, zeroed (its bytes were written before).
char* from_gap(Slabs& s, size_t bytes) {
  for (size_t i = 0; i < s.gaps.size(); ++i) {
    Gap& g = s.gaps[i];
    if (g.bytes < bytes) continue;
    char* p = g.at;
    g.at += bytes;
    g.bytes -= bytes;
    if (g.bytes == 0) s.gaps.erase(s.gaps.begin() + static_cast<std::ptrdiff_t>(i));
    std::memset(p, 0, bytes);
    return p;
  }
  return nullptr;
}

}  // namespace

void* slab_block(size_t bytes) {
  bytes = rounded(bytes);
  if (bytes > kSlabBytes) return nullptr;
  Slabs& s = slabs();
  std::lock_guard<std::mutex> lock(s.mu);
  char* p = from_gap(s, bytes);
  if (p == nullptr) {
    if (s.count == 0 || s.used + bytes > kSlabBytes) {
      if (s.count == kMaxSlabs) return nullptr;
      char* b = map_slab();
      if (b == nullptr) return nullptr;
      s.base[s.count++] = b;
      s.used = s.dirty = 0;
    }
    p = s.base[s.count - 1] + s.used;
    if (s.used < s.dirty) std::memset(p, 0, std::min(bytes, s.dirty - s.used));
    s.used += bytes;
    s.dirty = std::max(s.dirty, s.used);
  }
  s.held += bytes;
  return p;
}

bool slab_free(void* ptr, size_t bytes) {
  bytes = rounded(bytes);
  Slabs& s = slabs();
  std::lock_guard<std::mutex> lock(s.mu);
  const size_t slab = slab_of(s, ptr);
  if (slab == kMaxSlabs) return false;
  s.held -= bytes;
  char* p = static_cast<char*>(ptr);
  auto it = std::lower_bound(s.gaps.begin(), s.gaps.end(), p, [](const Gap& g, const char* a) { return g.at < a; });
  Gap g{p, bytes, slab};
  // Joined with the gaps just before and after it in the same slab.
  if (it != s.gaps.begin() && std::prev(it)->slab == slab && std::prev(it)->at + std::prev(it)->bytes == p) {
    --it;
    g.at = it->at;
    g.bytes += it->bytes;
    it = s.gaps.erase(it);
  }
  if (it != s.gaps.end() && it->slab == slab && g.at + g.bytes == it->at) {
    g.bytes += it->bytes;
    it = s.gaps.erase(it);
  }
  // A gap that reaches the carved end of the last slab goes back to it.
  if (slab == s.count - 1 && g.at + g.bytes == s.base[slab] + s.used) {
    s.used -= g.bytes;
    return true;
  }
  try {
    s.gaps.insert(it, g);
  } catch (...) {  // no room to note the gap: its bytes stay unused
  }
  return true;
}

size_t slab_bytes_held() {
  Slabs& s = slabs();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.held;
}

}  // namespace tav
