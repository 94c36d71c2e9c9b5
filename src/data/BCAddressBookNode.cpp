/*
 * Links, searches, stores and frees a tree whose nodes are joined by parent, first-child and
 * sibling pointers. Read and Write recurse one level per depth and hold to the same limits, while
 * searching and deleting a sub-tree walk it without recursion. The destructor does not follow the
 * links, so a node has to be unlinked and its descendants deleted by the functions here.
 */
#include "data/BCAddressBookNode.h"

#include <vector>

bool IsAddressBookFolderId(std::int32_t id) { return id >= kAddressBookRootId && id <= kAddressBookLastFolderId; }

void BCAddressBookNode::Serialize(BCStream* stream, DWORD tag) {
  if (tag == TAG_READ)
    Read(stream, 0);
  else
    Write(stream, 0);
}

void BCAddressBookNode::Write(BCStream* stream, int depth) {
  int count = CountChildren();
  // What the reader would refuse is not written: the file on disk stays.
  if (count > kAddressBookMaxChildren || (count > 0 && depth >= kAddressBookMaxDepth)) ThrowStreamFailure();
  // The parts must keep the order in which Read takes them. A 2-byte version, two 4-byte integers
  // and the 2-byte count make up the 12 bytes of kAddressBookNodeSize.
  BCSerializable::Serialize(stream, TAG_WRIT);
  stream->WriteInt(m_id);
  stream->WriteInt(m_expanded);
  stream->WriteShort(static_cast<std::int16_t>(count));
  for (BCAddressBookNode* child = m_firstChild; child; child = child->m_next) child->Write(stream, depth + 1);
}

int AddressBookNodeDepth(const BCAddressBookNode* node) {
  int depth = 0;
  for (; node && node->m_parent; node = node->m_parent) ++depth;
  return depth;
}

void BCAddressBookNode::Read(BCStream* stream, int depth) {
  BCSerializable::Serialize(stream, TAG_READ);
  m_id = stream->ReadInt();
  m_expanded = stream->ReadInt() ? 1 : 0;
  std::int16_t count = stream->ReadShort();
  // Each child takes at least 12 bytes, so with 30 bytes left a count above 2 is refused before
  // any child is allocated.
  std::int32_t left = stream->GetSize() - stream->Tell();
  if (count < 0 || (count > 0 && depth >= kAddressBookMaxDepth) || count > left / kAddressBookNodeSize)
    ThrowStreamFailure();
  BCAddressBookNode* last = nullptr;
  for (int i = 0; i < count; ++i) {
    auto* child = new BCAddressBookNode;
    // Linked before it is read: if the child's read throws, the child still hangs in the tree and
    // is freed with it. Passing the last child keeps the stored order.
    InsertChild(child, last);
    last = child;
    child->Read(stream, depth + 1);
  }
}

int BCAddressBookNode::CountChildren() const {
  int n = 0;
  for (const BCAddressBookNode* child = m_firstChild; child; child = child->m_next) ++n;
  return n;
}

void BCAddressBookNode::InsertChild(BCAddressBookNode* child, BCAddressBookNode* after) {
  child->m_parent = this;
  // An after node from another parent counts as none, and the child goes to the front. The child's
  // old neighbours are not updated, so it must not be linked elsewhere.
  if (!after || after->m_parent != this) {
    child->m_previous = nullptr;
    child->m_next = m_firstChild;
    if (m_firstChild) m_firstChild->m_previous = child;
    m_firstChild = child;
    return;
  }
  child->m_previous = after;
  child->m_next = after->m_next;
  if (after->m_next) after->m_next->m_previous = child;
  after->m_next = child;
}

void BCAddressBookNode::Unlink(BCAddressBookNode* node) {
  if (!node) return;
  // Without a previous sibling the node may be its parent's first child, so the parent's pointer
  // has to move on. The node's own children stay attached to it.
  if (node->m_previous)
    node->m_previous->m_next = node->m_next;
  else if (node->m_parent && node->m_parent->m_firstChild == node)
    node->m_parent->m_firstChild = node->m_next;
  if (node->m_next) node->m_next->m_previous = node->m_previous;
  node->m_previous = node->m_next = node->m_parent = nullptr;
}

namespace {

// Depth first without recursion or allocation, through the nodes' links: a
// stored tree may be as deep as its reader allows.
template <class Match>
BCAddressBookNode* FindFirst(BCAddressBookNode* root, Match match) {
  // From a node without children the walk goes to the next sibling, climbing until some ancestor
  // has one. Coming back to root ends it, so root's own siblings are not visited.
  for (BCAddressBookNode* node = root; node;) {
    if (match(node)) return node;
    if (node->m_firstChild) {
      node = node->m_firstChild;
      continue;
    }
    while (node != root && !node->m_next) node = node->m_parent;
    node = node == root ? nullptr : node->m_next;
  }
  return nullptr;
}

}  // namespace

BCAddressBookNode* BCAddressBookNode::FindById(std::int32_t id) {
  return FindFirst(this, [id](const BCAddressBookNode* node) { return node->m_id == id; });
}

BCAddressBookNode* BCAddressBookNode::FindByItem(const BCListItem* item) {
  return FindFirst(this, [item](const BCAddressBookNode* node) { return node->m_item == item; });
}

void BCAddressBookNode::DeleteChildren() {
  BCAddressBookNode* child = m_firstChild;
  while (child) {
    // Taken first, because Unlink clears the child's links. A child with an item stays, but the
    // nodes below it are still checked.
    BCAddressBookNode* next = child->m_next;
    if (!child->m_item) {
      Unlink(child);
      DeleteAddressBookSubtree(child);
    } else {
      child->DeleteChildren();
    }
    child = next;
  }
}

void DeleteAddressBookSubtree(BCAddressBookNode* node) {
  if (!node) return;
  std::vector<BCAddressBookNode*> pending{node};
  while (!pending.empty()) {
    BCAddressBookNode* current = pending.back();
    pending.pop_back();
    // The children are queued before the delete, since their links are reached through current.
    for (BCAddressBookNode* child = current->m_firstChild; child; child = child->m_next) pending.push_back(child);
    delete current;
  }
}

void FreeAddressBookTree(BCAddressBookNode* node) {
  if (!node) return;
  // Siblings before node are left alone, and node itself is cleared but not deleted, so its
  // storage stays with the caller.
  for (BCAddressBookNode* sibling = node->m_next; sibling;) {
    BCAddressBookNode* next = sibling->m_next;
    DeleteAddressBookSubtree(sibling);
    sibling = next;
  }
  for (BCAddressBookNode* child = node->m_firstChild; child;) {
    BCAddressBookNode* next = child->m_next;
    DeleteAddressBookSubtree(child);
    child = next;
  }
  node->m_item = nullptr;
  node->m_id = 0;
  node->m_expanded = 0;
  node->m_previous = node->m_next = node->m_firstChild = node->m_parent = nullptr;
}
