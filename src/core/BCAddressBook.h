#pragma once
// The address book's tree and folders: the shape of the tree in the
// owner's tree file, the folder records in the owner database, and the
// building, pruning and deleting the phone-book window asks for. The list
// side (the address-book-only contacts) is in core/BCContactList.
#include <cstdint>
#include <string>

#include "data/BCAddressBookNode.h"
#include "data/BCPtrVector.h"

class BCGroupItem;
class BCListItem;
class BCRecordStore;

// The root; a filled tree only while the address-book window is open.
extern BCAddressBookNode g_AddressBookTree;
// Owns the folder records while the window is open.
extern BCPtrVector g_AddressBookFolders;

// "<database folder>\<owner number>ph.idx".
std::string AddressBookTreePath();
// Loads the tree file into g_AddressBookTree; a missing or damaged file
// leaves an empty root. Answers whether it loaded.
int LoadAddressBookTree();
void SaveAddressBookTree();
// 1, or 0 when a folder record could not be read (the folders read so far stay).
int LoadAddressBookFolders(BCRecordStore* store);
void BuildAddressBookTree(const BCPtrVector& contacts);
// The tree file, the folders, the tree built, pruned and built again: what
// the window shows when it opens.
void PrepareAddressBookTree(const BCPtrVector& contacts);
// The lowest free folder id from -10000 up, or 0 when every id is taken.
std::int32_t FindFreeFolderId();
// A new "New Folder", stored; null when no folder id is free.
BCGroupItem* AddAddressBookFolder();
BCAddressBookNode* AddAddressBookNode(BCAddressBookNode* parent, BCListItem* item, std::int32_t expanded,
                                      BCAddressBookNode* after);
// Deletes the node, its sub-tree and every record they show, then saves the tree.
void DeleteAddressBookNode(BCAddressBookNode* node);
void DeleteAddressBookRecord(BCListItem* item);
// Saves the tree, frees it and the folder records; the contacts stay.
void CloseAddressBook();
// Frees the tree and the folder records without saving.
void FreeAddressBookFolders();
