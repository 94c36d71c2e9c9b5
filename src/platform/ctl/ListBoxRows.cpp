/*
 * Keeps the rows in a treap where a row's position is not stored but follows from the subtree
 * sizes on the way to it. Insert and Erase cut the tree with Split and rejoin it with Merge, which
 * call Update on the nodes they pass so that counts, pixel sums and parent links stay right. With
 * indexing on, Link and Unlink keep chains of equal data in step with the nodes, and FindData
 * climbs parent links to turn a chained node into a position. The root's parent must be null,
 * since those climbs end there.
 */
#include "platform/ctl/ListBoxRows.h"

#include <algorithm>
#include <utility>

namespace platform::ctl {

ListBoxWork& ListBoxWorkDone() {
  static ListBoxWork work;
  return work;
}

ListBoxRows::~ListBoxRows() { Free(root_); }

void ListBoxRows::Free(Node* n) {
  if (!n) return;
  Free(n->left);
  Free(n->right);
  delete n;
}

void ListBoxRows::Update(Node* n) {
  n->size = 1 + Size(n->left) + Size(n->right);
  n->heights = n->row.height + Heights(n->left) + Heights(n->right);
  n->tallest = std::max({n->row.height, Tallest(n->left), Tallest(n->right)});
  if (n->left) n->left->parent = n;
  if (n->right) n->right->parent = n;
}

// The first k rows of t to left, the others to right.
void ListBoxRows::Split(Node* t, int k, Node** left, Node** right) {
  if (!t) {
    *left = *right = nullptr;
    return;
  }
  ++ListBoxWorkDone().moved;
  // With 2 rows in the left subtree and k = 3, t itself is the third row, so 3 - 2 - 1 = 0 more
  // come from its right.
  if (Size(t->left) < k) {
    Split(t->right, k - Size(t->left) - 1, &t->right, right);
    *left = t;
  } else {
    Split(t->left, k, left, &t->left);
    *right = t;
  }
  // The recursion has just replaced one child, so the totals are redone on the way back up.
  Update(t);
  t->parent = nullptr;
}

ListBoxRows::Node* ListBoxRows::Merge(Node* a, Node* b) {
  if (!a || !b) return a ? a : b;
  ++ListBoxWorkDone().moved;
  // The rows of a all come before those of b; the higher priority goes on top, which keeps the
  // expected depth logarithmic.
  if (a->priority > b->priority) {
    a->right = Merge(a->right, b);
    Update(a);
    return a;
  }
  b->left = Merge(a, b->left);
  Update(b);
  return b;
}

ListBoxRows::Node* ListBoxRows::Next(Node* n) {
  if (n->right) {
    n = n->right;
    while (n->left) n = n->left;
    return n;
  }
  while (n->parent && n->parent->right == n) n = n->parent;
  return n->parent;
}

int ListBoxRows::IndexOf(const Node* n) {
  int i = Size(n->left);
  for (; n->parent; n = n->parent)
    if (n->parent->right == n) i += Size(n->parent->left) + 1;
  return i;
}

ListBoxRows::Node* ListBoxRows::NodeAt(int i) const {
  Node* n = root_;
  while (n) {
    const int left = Size(n->left);
    if (i == left) return n;
    if (i < left) {
      n = n->left;
    } else {
      i -= left + 1;
      n = n->right;
    }
  }
  return nullptr;
}

std::uint32_t ListBoxRows::NextPriority() {
  // xorshift: the same tree shape on every run
  seed_ ^= seed_ << 13;
  // A non-zero seed never becomes 0 through these shifts.
  seed_ ^= seed_ >> 17;
  seed_ ^= seed_ << 5;
  return seed_;
}

ListBoxRow& ListBoxRows::operator[](int i) {
  ++ListBoxWorkDone().visited;
  return NodeAt(i)->row;
}

const ListBoxRow& ListBoxRows::operator[](int i) const {
  ++ListBoxWorkDone().visited;
  return NodeAt(i)->row;
}

void ListBoxRows::Link(Node* n) {
  if (!indexed_) return;
  Node*& head = sameData_[n->row.data];
  n->prevSame = nullptr;
  n->nextSame = head;
  if (head) head->prevSame = n;
  head = n;
}

void ListBoxRows::Unlink(Node* n) {
  if (!indexed_) return;
  if (n->nextSame) n->nextSame->prevSame = n->prevSame;
  if (n->prevSame) {
    n->prevSame->nextSame = n->nextSame;
  } else if (n->nextSame) {
    // The head goes but others remain, so the map must point at the next one.
    sameData_[n->row.data] = n->nextSame;
  } else {
    sameData_.erase(n->row.data);
  }
  n->prevSame = n->nextSame = nullptr;
}

void ListBoxRows::Insert(int at, ListBoxRow row) {
  auto* n = new Node;
  n->row = std::move(row);
  n->priority = NextPriority();
  Update(n);
  Node *a, *b;
  Split(root_, at, &a, &b);
  root_ = Merge(Merge(a, n), b);
  root_->parent = nullptr;
  Link(n);
}

void ListBoxRows::Erase(int at) {
  Node *a, *rest, *gone, *b;
  Split(root_, at, &a, &rest);
  Split(rest, 1, &gone, &b);
  root_ = Merge(a, b);
  if (root_) root_->parent = nullptr;
  if (!gone) return;
  Unlink(gone);
  delete gone;
}

void ListBoxRows::Clear() {
  Free(root_);
  root_ = nullptr;
  sameData_.clear();
}

void ListBoxRows::SetData(int i, ULONG_PTR data) {
  Node* n = NodeAt(i);
  // Unlink finds the chain by the old data, so it runs before the change.
  Unlink(n);
  n->row.data = data;
  Link(n);
}

void ListBoxRows::SetHeight(int i, int height) {
  Node* n = NodeAt(i);
  n->row.height = height;
  // Sums and maxima of the ancestors include this row, up to the root.
  for (; n; n = n->parent) Update(n);
}

int ListBoxRows::FindData(ULONG_PTR data, int first) const {
  const int count = Count();
  if (count == 0) return -1;
  if (first < 0 || first >= count) first = 0;
  if (!indexed_) {
    for (int k = 0; k < count; ++k) {
      const int i = (first + k) % count;
      if ((*this)[i].data == data) return i;
    }
    return -1;
  }
  auto it = sameData_.find(data);
  if (it == sameData_.end()) return -1;
  int best = -1, bestDistance = count;
  for (const Node* n = it->second; n; n = n->nextSame) {
    ++ListBoxWorkDone().visited;
    const int i = IndexOf(n);
    // Rows passed going down from first with wrapping: with count 10 and first 8, row 1 is at (1 -
    // 8 + 10) % 10 = 3 and row 7 at 9, so row 1 wins.
    const int distance = (i - first + count) % count;
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

long long ListBoxRows::HeightBefore(int i) const {
  long long sum = 0;
  for (const Node* n = root_; n;) {
    const int left = Size(n->left);
    if (i <= left) {
      n = n->left;
    } else {
      sum += Heights(n->left) + n->row.height;
      i -= left + 1;
      n = n->right;
    }
  }
  return sum;
}

int ListBoxRows::RowAtHeight(long long y) const {
  if (y < 0) return 0;
  int before = 0;
  for (const Node* n = root_; n;) {
    const long long left = Heights(n->left);
    if (y < left) {
      // A row of height 0 holds no pixel and is passed over.
      n = n->left;
    } else if (y < left + n->row.height) {
      return before + Size(n->left);
    } else {
      y -= left + n->row.height;
      before += Size(n->left) + 1;
      n = n->right;
    }
  }
  return before;
}

}  // namespace platform::ctl
