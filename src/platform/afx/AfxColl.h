/*
 * Keeps values in a doubly linked chain of heap nodes and hands out each node's address, cast to
 * POSITION, as the caller's handle. Insertions end in InsertBefore or InsertAfter and removals in
 * RemoveAt, so these three keep m_head, m_tail and m_count in step. A position stays valid until
 * its own node is removed, since other changes never move a node. Null marks the end of a walk,
 * and reading through it throws std::out_of_range.
 */
#pragma once
// The class library's linked lists, walked with POSITION values: CObList,
// CPtrList and CStringList. A list never owns what its pointers point to.
#include "platform/afx/AfxObject.h"
#include "platform/afx/AfxString.h"

#include <stdexcept>

template <class T>
class CZelList : public CObject {
  struct Node {
    Node* prev;
    Node* next;
    T data;
  };

 public:
  CZelList() = default;
  ~CZelList() override { RemoveAll(); }

  int GetCount() const { return m_count; }
  int GetSize() const { return m_count; }
  bool IsEmpty() const { return m_count == 0; }

  T& GetHead() { return Checked(m_head)->data; }
  const T& GetHead() const { return Checked(m_head)->data; }
  T& GetTail() { return Checked(m_tail)->data; }
  const T& GetTail() const { return Checked(m_tail)->data; }

  POSITION AddHead(const T& value) { return InsertBefore(Pos(m_head), value); }
  POSITION AddTail(const T& value) { return InsertAfter(Pos(m_tail), value); }
  void AddTail(const CZelList& other) {
    for (Node* n = other.m_head; n; n = n->next) AddTail(n->data);
  }

  T RemoveHead() {
    // Copy the value first, because RemoveAt deletes the node that holds it. An empty list throws
    // here, before anything changes.
    T value = Checked(m_head)->data;
    RemoveAt(Pos(m_head));
    return value;
  }
  T RemoveTail() {
    T value = Checked(m_tail)->data;
    RemoveAt(Pos(m_tail));
    return value;
  }
  void RemoveAll() {
    while (m_head) RemoveAt(Pos(m_head));
  }

  POSITION GetHeadPosition() const { return Pos(m_head); }
  POSITION GetTailPosition() const { return Pos(m_tail); }
  T& GetNext(POSITION& pos) {
    Node* n = Checked(Ptr(pos));
    // The position moves on before the value is returned, so a caller that saved the old position
    // may remove that element and continue. After the last node it becomes null.
    pos = Pos(n->next);
    return n->data;
  }
  const T& GetNext(POSITION& pos) const {
    Node* n = Checked(Ptr(pos));
    pos = Pos(n->next);
    return n->data;
  }
  T& GetPrev(POSITION& pos) {
    Node* n = Checked(Ptr(pos));
    pos = Pos(n->prev);
    return n->data;
  }
  T& GetAt(POSITION pos) { return Checked(Ptr(pos))->data; }
  const T& GetAt(POSITION pos) const { return Checked(Ptr(pos))->data; }
  void SetAt(POSITION pos, const T& value) { Checked(Ptr(pos))->data = value; }

  void RemoveAt(POSITION pos) {
    // A missing neighbour means the node is at an end of the list, so m_head or m_tail is updated
    // in place of the neighbour's link.
    Node* n = Checked(Ptr(pos));
    (n->prev ? n->prev->next : m_head) = n->next;
    (n->next ? n->next->prev : m_tail) = n->prev;
    delete n;
    --m_count;
  }

  // A null position inserts at the head (before) or the tail (after).
  POSITION InsertBefore(POSITION pos, const T& value) {
    Node* at = Ptr(pos);
    // In an empty list this is still null, so the new node gets no neighbours and becomes both
    // head and tail.
    if (!at) at = m_head;
    Node* n = new Node{at ? at->prev : nullptr, at, value};
    (n->prev ? n->prev->next : m_head) = n;
    (at ? at->prev : m_tail) = n;
    ++m_count;
    return Pos(n);
  }
  POSITION InsertAfter(POSITION pos, const T& value) {
    Node* at = Ptr(pos);
    if (!at) at = m_tail;
    Node* n = new Node{at, at ? at->next : nullptr, value};
    (n->next ? n->next->prev : m_tail) = n;
    (at ? at->next : m_head) = n;
    ++m_count;
    return Pos(n);
  }

  POSITION Find(const T& value, POSITION after = nullptr) const {
    // The search starts behind the given position, so passing back the last match finds the next
    // one.
    for (Node* n = after ? Ptr(after)->next : m_head; n; n = n->next)
      if (n->data == value) return Pos(n);
    return nullptr;
  }
  POSITION FindIndex(int index) const {
    if (index < 0 || index >= m_count) return nullptr;
    Node* n = m_head;
    while (index-- > 0) n = n->next;
    return Pos(n);
  }

 private:
  static POSITION Pos(Node* n) { return reinterpret_cast<POSITION>(n); }
  static Node* Ptr(POSITION p) { return reinterpret_cast<Node*>(p); }
  static Node* Checked(Node* n) {
    if (!n) throw std::out_of_range("list position");
    return n;
  }

  Node* m_head = nullptr;
  Node* m_tail = nullptr;
  int m_count = 0;
};

class CObList : public CZelList<CObject*> {};
class CPtrList : public CZelList<void*> {};
// The text overloads would hide the base class's AddHead and AddTail; the using lines keep the
// CString and whole-list forms callable.
class CStringList : public CZelList<CString> {
 public:
  POSITION AddHead(LPCSTR text) { return CZelList<CString>::AddHead(CString(text)); }
  POSITION AddTail(LPCSTR text) { return CZelList<CString>::AddTail(CString(text)); }
  using CZelList<CString>::AddHead;
  using CZelList<CString>::AddTail;
};
