#pragma once
// Memory for the record store's large arrays (an index of a million entries,
// the places of the records a pass reads) in pages of their own, which the
// system may make huge: a few dozen faults for such an array, not thousands,
// and the pages go back whole when it is freed.
#include <cstddef>
#include <memory>
#include <new>

constexpr std::size_t kLargePage = 2 * 1024 * 1024;

// At least bytes of fresh zeroed pages starting on a large page's boundary
// (LargePagesSpan(bytes) of them); null when the system gives none.
void* MapLargePages(std::size_t bytes);
void UnmapLargePages(void* pages, std::size_t bytes);
inline std::size_t LargePagesSpan(std::size_t bytes) { return (bytes + kLargePage - 1) / kLargePage * kLargePage; }
// Arrays from this size on are worth pages of their own: below it, the heap's
// recycled memory costs less than making huge pages.
constexpr std::size_t kLargeArray = 8 * kLargePage;
inline bool IsLargeArray(std::size_t bytes) { return bytes >= kLargeArray; }

// An allocator that takes large arrays from MapLargePages
// and smaller ones from the heap.
template <class T>
struct BCLargePageAllocator {
  using value_type = T;
  BCLargePageAllocator() = default;
  template <class U>
  BCLargePageAllocator(const BCLargePageAllocator<U>&) {}

  T* allocate(std::size_t n) {
    if (!IsLargeArray(n * sizeof(T))) return std::allocator<T>().allocate(n);
    void* pages = MapLargePages(n * sizeof(T));
    if (!pages) throw std::bad_alloc();
    return static_cast<T*>(pages);
  }
  void deallocate(T* p, std::size_t n) {
    if (!IsLargeArray(n * sizeof(T)))
      std::allocator<T>().deallocate(p, n);
    else
      UnmapLargePages(p, n * sizeof(T));
  }
  template <class U>
  bool operator==(const BCLargePageAllocator<U>&) const {
    return true;
  }
};
