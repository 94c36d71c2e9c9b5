#pragma once
// BCAddressBookNode: one node of the owner's address-book tree, a folder or
// an entry found again by its id (folder id or contact number) when the
// book opens. A node owns its children; deleting a node deletes it alone,
// FreeAddressBookTree frees a whole tree.
//
// Stored form, recursive: the data version (16 bits), the id, the expanded
// flag (32 bits each), a signed 16-bit child count, then the children. The
// reader trusts none of it: a negative count, a count the rest of the input
// cannot hold or nesting deeper than kAddressBookMaxDepth fails the read.
#include <cstdint>

#include "data/BCSerializable.h"

class BCListItem;

// Root folder id and the range of the other folders' ids.
constexpr std::int32_t kAddressBookRootId = -10001;
constexpr std::int32_t kAddressBookFirstFolderId = -10000;
constexpr std::int32_t kAddressBookLastFolderId = -2;
// Deepest nesting a stored tree may have (the root is depth 0).
constexpr int kAddressBookMaxDepth = 64;
// Most children one node may have (the stored count is 16 bits).
constexpr int kAddressBookMaxChildren = 32767;
// Bytes of a stored node without its children.
constexpr std::int32_t kAddressBookNodeSize = 12;

bool IsAddressBookFolderId(std::int32_t id);

class BCAddressBookNode : public BCSerializable {
 public:
  BCAddressBookNode() = default;
  BCAddressBookNode(const BCAddressBookNode&) = delete;
  BCAddressBookNode& operator=(const BCAddressBookNode&) = delete;
  ~BCAddressBookNode() override = default;

  void Serialize(BCStream* stream, DWORD tag) override;

  // Links child behind after (a child of this node), or first when after is null.
  void InsertChild(BCAddressBookNode* child, BCAddressBookNode* after);
  // Takes node out of its parent's children and clears its three links.
  static void Unlink(BCAddressBookNode* node);
  // Depth first: this node, then its children in order.
  BCAddressBookNode* FindById(std::int32_t id);
  BCAddressBookNode* FindByItem(const BCListItem* item);
  // Removes, with their sub-trees, the nodes below this one that have no
  // item; their siblings keep their places.
  void DeleteChildren();
  int CountChildren() const;

  BCListItem* m_item = nullptr;  // not owned
  std::int32_t m_expanded = 0;
  std::int32_t m_id = 0;
  BCAddressBookNode* m_previous = nullptr;
  BCAddressBookNode* m_next = nullptr;
  BCAddressBookNode* m_firstChild = nullptr;
  BCAddressBookNode* m_parent = nullptr;

 private:
  void Read(BCStream* stream, int depth);
  // Throws for a tree the reader would refuse.
  void Write(BCStream* stream, int depth);
};

// How far below its root the node lies (the root: 0). A folder may take
// children only while this is below kAddressBookMaxDepth.
int AddressBookNodeDepth(const BCAddressBookNode* node);

// Deletes every sibling after node and every descendant, then clears node
// itself (no item, id 0, not expanded, no links).
void FreeAddressBookTree(BCAddressBookNode* node);
// Deletes node and its sub-tree (unlink it first).
void DeleteAddressBookSubtree(BCAddressBookNode* node);
