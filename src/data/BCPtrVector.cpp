/*
 * Keeps pointers in one malloc block, m_count slots in use out of m_capacity. Add and InsertAt
 * grow a full block through SetCapacity(-1), which replaces it, so a pointer taken from GetItems
 * does not survive growth. Indexes are not checked.
 */
#include "data/BCPtrVector.h"

#include <cstdlib>
#include <cstring>
#include <new>

BCPtrVector::~BCPtrVector() { std::free(m_items); }

// A non-zero m_growBy is used as it is; otherwise the step is an eighth of the count, held between
// 4 and 1024: 10 items give 4, 100 give 12, 10000 give 1024.
std::int32_t BCPtrVector::NextStep() const {
  if (m_growBy != 0) return m_growBy;
  std::int32_t step = m_count / 8;
  if (step < 4) step = 4;
  if (step > 1024) step = 1024;
  return step;
}

void BCPtrVector::Reallocate(std::int32_t capacity) {
  void** block = static_cast<void**>(std::malloc(sizeof(void*) * static_cast<std::size_t>(capacity)));
  // Thrown before any member changes, so a failed growth leaves the old array intact.
  if (!block) throw std::bad_alloc();
  if (m_items) {
    if (m_count > 0) std::memcpy(block, m_items, sizeof(void*) * static_cast<std::size_t>(m_count));
    std::free(m_items);
  }
  m_items = block;
  m_capacity = capacity;
}

void BCPtrVector::SetCapacity(std::int32_t n) {
  if (n == -1) {
    Reallocate(m_capacity + NextStep());
  } else if (n == 0) {
    m_capacity = 0;
  } else {
    Reallocate(n);
  }
}

std::int32_t BCPtrVector::Add(void* item) {
  if (m_count == m_capacity) SetCapacity(-1);
  m_items[m_count] = item;
  return m_count++;
}

void BCPtrVector::InsertAt(std::int32_t index, void* item) {
  if (m_count == m_capacity) SetCapacity(-1);
  // The ranges overlap, hence memmove; with index equal to m_count nothing moves and the item is
  // appended.
  std::memmove(m_items + index + 1, m_items + index, sizeof(void*) * static_cast<std::size_t>(m_count - index));
  m_items[index] = item;
  ++m_count;
}

void* BCPtrVector::RemoveAt(std::int32_t index) {
  void* item = m_items[index];
  std::memmove(m_items + index, m_items + index + 1, sizeof(void*) * static_cast<std::size_t>(m_count - index - 1));
  --m_count;
  return item;
}

bool BCPtrVector::RemoveLastOf(const void* item) {
  for (std::int32_t i = m_count - 1; i >= 0; --i) {
    if (m_items[i] != item) continue;
    RemoveAt(i);
    return true;
  }
  return false;
}

void BCPtrVector::FreeStorage() {
  std::free(m_items);
  m_items = nullptr;
  // With count and capacity both 0, the next Add allocates a new block.
  m_count = 0;
  m_capacity = 0;
}
