/*
 * Keeps the address book as a tree of nodes over records held elsewhere: contacts from the
 * caller's list and g_AddressBookContacts, folders from g_AddressBookFolders. Opening loads the
 * tree file, then the folder records, and then hangs the records on the nodes by id, so the file
 * supplies the shape and the records the content. Deleting a node takes its records out of their
 * lists and the owner database before the nodes go. Closing writes the tree before anything is
 * freed.
 */
#include "core/BCAddressBook.h"

#include <cstdio>
#include <unordered_map>
#include <vector>

#include "core/BCContactList.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCListItem.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCRecordStore.h"

BCAddressBookNode g_AddressBookTree;
BCPtrVector g_AddressBookFolders;

namespace {

constexpr const char* kNewFolderName = "New Folder";
constexpr const char* kRootFolderName = "%s's Address Book";

BCGroupItem* FolderAt(int i) { return static_cast<BCGroupItem*>(g_AddressBookFolders.GetAt(i)); }

BCGroupItem* FindFolder(std::int32_t id) {
  for (int i = 0; i < g_AddressBookFolders.GetCount(); ++i)
    if (FolderAt(i)->m_groupId == id) return FolderAt(i);
  return nullptr;
}

bool ShownInAddressBook(const BCContact* contact) {
  // UpdateAddressBookContact turns away the same four kinds; the two tests must agree, or a
  // contact would show at opening and be missed by later updates, or the reverse.
  int kind = contact->GetListKind();
  return kind != KIND_NOT_IN_LIST && kind != KIND_FUTURE_USER && kind != KIND_RANDOM && kind != KIND_WEB_MESSAGE;
}

// The tree's nodes by id, the first in depth-first order for each id (what
// FindById would find), so that placing thousands of entries stays linear.
using NodeIndex = std::unordered_map<std::int32_t, BCAddressBookNode*>;

void IndexNodes(BCAddressBookNode* node, NodeIndex* index) {
  // An explicit stack replaces recursion, and children are pushed in reverse so that the first is
  // popped next. For a root with children A and B, where A has child C, the visit runs root, A, C,
  // B. As emplace keeps an existing entry, the first node met wins for a repeated id.
  std::vector<BCAddressBookNode*> pending{node};
  while (!pending.empty()) {
    BCAddressBookNode* current = pending.back();
    pending.pop_back();
    index->emplace(current->m_id, current);
    std::vector<BCAddressBookNode*> children;
    for (BCAddressBookNode* child = current->m_firstChild; child; child = child->m_next) children.push_back(child);
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
}

BCAddressBookNode* Indexed(const NodeIndex& index, std::int32_t id) {
  auto found = index.find(id);
  return found == index.end() ? nullptr : found->second;
}

// A node already known under this id keeps its place and its expanded flag and only takes the
// item. An unknown id gets a node under the root, indexed at once so that a second record with the
// same number reuses it.
void PlaceItem(BCListItem* item, std::int32_t id, NodeIndex* index) {
  if (BCAddressBookNode* node = Indexed(*index, id)) {
    node->m_item = item;
    node->m_id = id;
    return;
  }
  index->emplace(id, AddAddressBookNode(&g_AddressBookTree, item, 0, nullptr));
}

void PlaceContacts(const BCPtrVector& contacts, NodeIndex* index) {
  for (int i = 0; i < contacts.GetCount(); ++i) {
    auto* contact = static_cast<BCContact*>(contacts.GetAt(i));
    if (ShownInAddressBook(contact)) PlaceItem(contact, static_cast<std::int32_t>(contact->m_number), index);
  }
}

void MakeRootFolder() {
  char name[256];
  std::snprintf(name, sizeof name, kRootFolderName, g_CurrentOwner ? g_CurrentOwner->GetDisplayName() : "");
  auto* root = new BCGroupItem(kAddressBookRootId, name);
  g_AddressBookTree.m_item = root;
  g_AddressBookTree.m_id = kAddressBookRootId;
  g_AddressBookFolders.Add(root);
  g_OwnerDatabase.Save(1, kAddressBookRootId, root);
}

// Every item of the sub-tree, the node's own first.
void CollectItems(BCAddressBookNode* node, std::vector<BCListItem*>* items) {
  if (node->m_item) items->push_back(node->m_item);
  for (BCAddressBookNode* child = node->m_firstChild; child; child = child->m_next) CollectItems(child, items);
}

}  // namespace

std::string AddressBookTreePath() {
  char path[MAX_PATH + 32];
  std::snprintf(path, sizeof path, "%s\\%uph.idx", g_DatabaseFolder, g_CurrentOwner ? g_CurrentOwner->m_number : 0u);
  return path;
}

int LoadAddressBookTree() {
  FreeAddressBookTree(&g_AddressBookTree);
  BCRecordStore reader;
  // The free that follows a failed read drops whatever the read had already put into the tree.
  if (reader.LoadSingle(AddressBookTreePath().c_str(), &g_AddressBookTree, 0)) return 1;
  FreeAddressBookTree(&g_AddressBookTree);
  return 0;
}

void SaveAddressBookTree() {
  BCRecordStore writer;
  writer.SaveSingle(AddressBookTreePath().c_str(), &g_AddressBookTree, 0);
}

int LoadAddressBookFolders(BCRecordStore* store) {
  // A store that cannot begin reading counts as having no folders, not as a failure.
  if (!store->BeginRead()) return 1;
  BCRecordIndex& index = store->GetIndex();
  int ok = 1;
  for (BCIndexEntry* entry = index.GetFirst(); entry && entry != index.GetSentinel(); entry = entry->GetNext()) {
    std::int32_t key = entry->GetKey();
    if (key == KEY_DEAD || !IsAddressBookFolderId(key)) continue;
    auto* folder = new BCGroupItem;
    if (!store->LoadObject(entry, folder)) {
      // The index entry must not be left pointing at the folder that is deleted next.
      entry->m_object = nullptr;
      delete folder;
      ok = 0;
      break;
    }
    // The record's key is its id: a stored id outside the range would
    // otherwise take a place no new folder can find free.
    folder->m_groupId = key;
    g_AddressBookFolders.Add(folder);
  }
  store->EndRead();
  return ok;
}

void BuildAddressBookTree(const BCPtrVector& contacts) {
  NodeIndex index;
  IndexNodes(&g_AddressBookTree, &index);
  PlaceContacts(contacts, &index);
  PlaceContacts(g_AddressBookContacts, &index);
  for (int i = 0; i < g_AddressBookFolders.GetCount(); ++i) {
    BCGroupItem* folder = FolderAt(i);
    if (BCAddressBookNode* node = Indexed(index, folder->m_groupId)) {
      node->m_item = folder;
    } else if (folder->m_groupId == kAddressBookRootId) {
      g_AddressBookTree.m_item = folder;
      g_AddressBookTree.m_id = kAddressBookRootId;
      index.emplace(kAddressBookRootId, &g_AddressBookTree);
    } else {
      index.emplace(folder->m_groupId, AddAddressBookNode(&g_AddressBookTree, folder, 0, nullptr));
    }
  }
  if (!g_AddressBookTree.m_item) MakeRootFolder();
}

void PrepareAddressBookTree(const BCPtrVector& contacts) {
  LoadAddressBookTree();
  LoadAddressBookFolders(&g_OwnerDatabase);
  BuildAddressBookTree(contacts);
  // Each build makes its own index, so the second one holds no pointer to a node dropped here, and
  // a record whose node went gets a new one under the root.
  g_AddressBookTree.DeleteChildren();
  BuildAddressBookTree(contacts);
}

std::int32_t FindFreeFolderId() {
  // Ids are tested only against the loaded folders, so LoadAddressBookFolders must have run;
  // otherwise an id already used in the database would look free.
  for (std::int32_t id = kAddressBookFirstFolderId; id <= kAddressBookLastFolderId; ++id)
    if (!FindFolder(id)) return id;
  return 0;
}

BCGroupItem* AddAddressBookFolder() {
  std::int32_t id = FindFreeFolderId();
  if (id == 0) return nullptr;
  auto* folder = new BCGroupItem(id, kNewFolderName);
  g_AddressBookFolders.Add(folder);
  g_OwnerDatabase.Save(1, id, folder);
  return folder;
}

BCAddressBookNode* AddAddressBookNode(BCAddressBookNode* parent, BCListItem* item, std::int32_t expanded,
                                      BCAddressBookNode* after) {
  auto* node = new BCAddressBookNode;
  node->m_item = item;
  node->m_expanded = expanded;
  node->m_id = item ? item->GetNumber() : 0;
  parent->InsertChild(node, after);
  return node;
}

void DeleteAddressBookRecord(BCListItem* item) {
  if (!item) return;
  if (item->m_tag == TAG_GRGR) {
    auto* folder = static_cast<BCGroupItem*>(item);
    g_AddressBookFolders.RemoveLastOf(folder);
    g_OwnerDatabase.Remove(folder, folder->m_groupId, 1);
    delete folder;
    return;
  }
  auto* contact = static_cast<BCContact*>(item);
  if (contact->GetListKind() == KIND_ADDRESS_BOOK) g_AddressBookContacts.RemoveLastOf(contact);
  // With keepAddressBook set to 1 DeleteContact leaves the tree and the address-book list alone,
  // which is why the list entry is taken out above and the nodes are left to
  // DeleteAddressBookNode.
  DeleteContact(contact, 1, 1);
}

void DeleteAddressBookNode(BCAddressBookNode* node) {
  if (!node) return;
  BCAddressBookNode::Unlink(node);
  std::vector<BCListItem*> items;
  // The records are gathered first, so that deleting them does not depend on walking nodes whose
  // items are already gone.
  CollectItems(node, &items);
  for (BCListItem* item : items) DeleteAddressBookRecord(item);
  DeleteAddressBookSubtree(node);
  SaveAddressBookTree();
}

void FreeAddressBookFolders() {
  // The store forgets the records it read them into.
  for (int i = 0; i < g_AddressBookFolders.GetCount(); ++i)
    if (BCIndexEntry* entry = g_OwnerDatabase.GetIndex().FindObject(FolderAt(i)->m_groupId, FolderAt(i)))
      entry->m_object = nullptr;
  g_AddressBookFolders.DeleteAll<BCGroupItem>();
  FreeAddressBookTree(&g_AddressBookTree);
}

void CloseAddressBook() {
  // Saving comes first because the next call empties the tree, and the emptied tree would be what
  // is written.
  SaveAddressBookTree();
  FreeAddressBookFolders();
}
