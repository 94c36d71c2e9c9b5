#pragma once
// The rows of a list box in their order, kept in a balanced tree (a treap
// on position) whose nodes know how many rows and how many pixels of
// variable rows lie under them, with an index from item data to node:
// reaching a row by position, inserting or deleting one, the row of an
// item data, and the pixels above a row or the row at a pixel each take
// O(log n), and no row moves in memory when another comes or goes. Lists
// with texts are not indexed by data (their data is rarely set, and never
// searched).
#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/kernel/WinTypes.h"

namespace platform::ctl {

struct ListBoxRow {
  std::string text;
  ULONG_PTR data = 0;  // set through SetData, so that the index follows
  bool selected = false;
  int height = 0;  // owner-drawn variable rows; set through SetHeight
};

// What the lists did, for the tests that count work rather than time it:
// rows read by position or walked over, and rows whose place in the order
// was rewritten by an insertion or deletion (nodes relinked), and rows a
// paint looked at.
struct ListBoxWork {
  long long visited = 0;
  long long moved = 0;
  long long painted = 0;
};
ListBoxWork& ListBoxWorkDone();

class ListBoxRows {
 public:
  ListBoxRows() = default;
  ~ListBoxRows();
  ListBoxRows(const ListBoxRows&) = delete;
  ListBoxRows& operator=(const ListBoxRows&) = delete;

  // Lists without texts find rows by their data; set before the first row.
  void IndexData(bool on) { indexed_ = on; }

  int Count() const { return Size(root_); }
  ListBoxRow& operator[](int i);
  const ListBoxRow& operator[](int i) const;
  void Insert(int at, ListBoxRow row);
  void Erase(int at);
  void Clear();
  void SetData(int i, ULONG_PTR data);
  void SetHeight(int i, int height);

  // The first row from first on, wrapping to the top, whose data is data;
  // -1 when none.
  int FindData(ULONG_PTR data, int first) const;
  // The pixels of the variable rows before row i (0 <= i <= Count()).
  long long HeightBefore(int i) const;
  // The row whose pixels hold y (HeightBefore(row) <= y < HeightBefore(row
  // + 1)); Count() when y is at or past the end, 0 when negative.
  int RowAtHeight(long long y) const;
  // The first row before which row data sorts (before(data, rowData) is
  // true), the rows being in that order: one walk down the tree, reading
  // about log2(n) rows.
  template <class Before>
  int UpperBound(ULONG_PTR data, Before before) const {
    int at = 0;
    for (const Node* n = root_; n;) {
      ++ListBoxWorkDone().visited;
      if (before(data, n->row.data)) {
        n = n->left;
      } else {
        at += Size(n->left) + 1;
        n = n->right;
      }
    }
    return at;
  }
  // The height of the tallest variable row (0 without rows).
  int Tallest() const { return root_ ? root_->tallest : 0; }

  // Calls visit(index, row) for the rows from first on while it answers true.
  template <class Visit>
  void ForEach(int first, Visit visit) const {
    for (Node* n = first < Count() ? NodeAt(first) : nullptr; n; n = Next(n), ++first) {
      ++ListBoxWorkDone().visited;
      if (!visit(first, n->row)) return;
    }
  }

 private:
  struct Node {
    ListBoxRow row;
    Node* left = nullptr;
    Node* right = nullptr;
    Node* parent = nullptr;
    Node* prevSame = nullptr;  // the other rows of the same data
    Node* nextSame = nullptr;
    std::uint32_t priority = 0;
    int size = 1;
    long long heights = 0;
    int tallest = 0;
  };

  static int Size(const Node* n) { return n ? n->size : 0; }
  static long long Heights(const Node* n) { return n ? n->heights : 0; }
  static int Tallest(const Node* n) { return n ? n->tallest : 0; }
  static void Update(Node* n);
  static void Split(Node* t, int k, Node** left, Node** right);
  static Node* Merge(Node* a, Node* b);
  static Node* Next(Node* n);
  static int IndexOf(const Node* n);
  static void Free(Node* n);
  Node* NodeAt(int i) const;
  void Link(Node* n);
  void Unlink(Node* n);
  std::uint32_t NextPriority();

  Node* root_ = nullptr;
  bool indexed_ = false;
  std::unordered_map<ULONG_PTR, Node*> sameData_;
  std::uint32_t seed_ = 0x9E3779B9u;
};

}  // namespace platform::ctl
