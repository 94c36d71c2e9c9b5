#pragma once
// BCPtrVector: the growable array of untyped pointers that every list of the
// client is built on. It never owns its items; DeleteAll is the helper for
// owners whose items have a virtual destructor.
#include <cstdint>

class BCPtrVector {
 public:
  BCPtrVector() = default;
  ~BCPtrVector();
  BCPtrVector(const BCPtrVector&) = delete;
  BCPtrVector& operator=(const BCPtrVector&) = delete;

  std::int32_t Add(void* item);
  void InsertAt(std::int32_t index, void* item);
  void* RemoveAt(std::int32_t index);
  // Removes the last slot holding item; answers whether there was one.
  bool RemoveLastOf(const void* item);
  void SetCapacity(std::int32_t n);
  void FreeStorage();

  // Deletes every item, last first, through its own destructor; null items
  // are skipped. The block stays.
  template <class T>
  void DeleteAll();

  std::int32_t GetCount() const { return m_count; }
  std::int32_t GetCapacity() const { return m_capacity; }
  std::int32_t GetGrowBy() const { return m_growBy; }
  void SetGrowBy(std::int32_t step) { m_growBy = step; }
  void** GetItems() const { return m_items; }
  void* GetAt(std::int32_t index) const { return m_items[index]; }
  void SetAt(std::int32_t index, void* item) { m_items[index] = item; }
  void* operator[](std::int32_t index) const { return m_items[index]; }

  void** m_items = nullptr;
  std::int32_t m_count = 0;
  std::int32_t m_capacity = 0;
  std::int32_t m_growBy = 0;

 private:
  std::int32_t NextStep() const;
  void Reallocate(std::int32_t capacity);
};

template <class T>
void BCPtrVector::DeleteAll() {
  for (std::int32_t i = m_count - 1; i >= 0; --i) delete static_cast<T*>(m_items[i]);
  m_count = 0;
}
