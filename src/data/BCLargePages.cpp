/*
 * Maps anonymous memory with one large page to spare, trims it to an aligned block and hints huge
 * pages; unmapping rounds the same byte count to find the block's span.
 */
#include "data/BCLargePages.h"

#include <sys/mman.h>

#include <cstdint>

void* MapLargePages(std::size_t bytes) {
  std::size_t size = LargePagesSpan(bytes), span = size + kLargePage;
  void* map = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) return nullptr;
  auto start = reinterpret_cast<std::uintptr_t>(map);
  // Rounds up: a start at 5 MiB becomes 6 MiB, leaving 1 MiB to cut off in front and 1 MiB behind.
  std::uintptr_t aligned = (start + kLargePage - 1) / kLargePage * kLargePage;
  if (aligned > start) ::munmap(map, aligned - start);
  std::size_t after = start + span - (aligned + size);
  if (after) ::munmap(reinterpret_cast<void*>(aligned + size), after);
  ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

void UnmapLargePages(void* pages, std::size_t bytes) {
  if (pages) ::munmap(pages, LargePagesSpan(bytes));
}
