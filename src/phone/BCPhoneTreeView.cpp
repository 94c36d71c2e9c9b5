/*
 * Shows the address book as a tree and lets the owner add, rename, drag, sort and delete entries.
 * Each item stores a pointer to its node, and the control asks for text and image through that
 * pointer when it paints, so an item must be gone before its node is freed. SetTree, RemoveNode
 * and UpdateNode bring changes of the model to the screen, while the pane's own commands change
 * nodes and items together. Dialogs run modally, so a node can be removed while one is open; it is
 * then kept until EndSubDialog frees it.
 */
#include "phone/BCPhoneTreeView.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/BCAddressBook.h"
#include "core/BCContactList.h"
#include "core/BCSharedIcons.h"
#include "core/seams/BCMainWindowSeam.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCListItem.h"
#include "data/BCOwnerStores.h"
#include "data/BCWindowRegistry.h"
#include "messaging/BCConfirmRemoveDialog.h"
#include "phone/BCPhoneFrame.h"
#include "platform/ctl/WinTreeView.h"
#include "resources/ids.h"
#include "ui/BCContactCommands.h"
#include "ui/BCContactDragDrop.h"
#include "ui/BCFetchUserDialog.h"
#include "ui/BCPopupMenus.h"
#include "ui/BCSharedGdi.h"

// The tree's drop target: only drags of this tree's own entries are taken.
class BCPhoneTreeDropTarget : public BCContactDropTarget {
 public:
  explicit BCPhoneTreeDropTarget(BCPhoneTreeView* tree) : m_tree(tree) {}
  // Turns DropAt's 1 or 0 into 0 for taken and -1 for refused; HoverUser answers by the same rule.
  int DropUser(CWnd*, DWORD, int, const char*, int x, int y) override { return m_tree->DropAt(x, y) ? 0 : -1; }
  int HoverUser(CWnd*, int, int x, int y) override { return m_tree->HitTestDropTarget(x, y) ? 0 : -1; }
  BCContact* FindDropTarget(CWnd*, int, int, int) override { return nullptr; }
  void ClearHover(CWnd*) override { m_tree->ClearDropHighlight(); }

 private:
  BCPhoneTreeView* m_tree;
};

namespace {

constexpr UINT kTreeStyles = TVS_HASBUTTONS | TVS_HASLINES | TVS_EDITLABELS | TVS_SHOWSELALWAYS;
constexpr UINT kFetchKind = WK_USER_INFO_FETCH;
constexpr BYTE kBookOnlyState = 2;

bool IsFolder(const BCListItem* item) { return item && item->m_tag == TAG_GRGR; }

const char* NameOf(const BCListItem* item) {
  const char* name = item ? item->GetName() : nullptr;
  return name ? name : "";
}

// A folder's picture follows m_expanded, so that flag has to stay in step with the control. A
// record that is no folder is taken to be a contact, here and in the rest of the pane.
int ImageOf(const BCAddressBookNode* node) {
  const BCListItem* item = node->m_item;
  if (IsFolder(item)) return node->m_expanded ? kPhoneFolderOpenImage : kPhoneFolderClosedImage;
  if (item && static_cast<const BCContact*>(item)->GetListKind() == KIND_ADDRESS_BOOK) return kPhoneBookOnlyImage;
  return kPhoneContactImage;
}

// Case-blind order of two records' names.
int CompareAddressBookItems(const BCListItem* a, const BCListItem* b) { return strcasecmp(NameOf(a), NameOf(b)); }

bool HoldsSeparator(const char* text) { return text && std::strchr(text, '\xFE'); }

BCPhoneFrame* FrameOf(CWnd* pane) { return dynamic_cast<BCPhoneFrame*>(pane->GetParentFrame()); }

}  // namespace

IMPLEMENT_DYNCREATE(BCPhoneTreeView, CTreeView)

BEGIN_MESSAGE_MAP(BCPhoneTreeView, CTreeView)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_NOTIFY_REFLECT(NM_RCLICK, OnRightClick)
  ON_NOTIFY_REFLECT(TVN_SELCHANGED, OnSelChanged)
  ON_NOTIFY_REFLECT(TVN_GETDISPINFO, OnGetDispInfo)
  ON_NOTIFY_REFLECT(TVN_BEGINDRAG, OnBeginDrag)
  ON_NOTIFY_REFLECT(TVN_ENDLABELEDIT, OnEndLabelEdit)
  ON_NOTIFY_REFLECT(TVN_ITEMEXPANDED, OnItemExpanded)
  ON_NOTIFY_REFLECT(TVN_KEYDOWN, OnKeyDown)
  ON_COMMAND(ID_NEW_FOLDER, OnNewFolder)
  ON_COMMAND(ID_CONTACT_RENAME, OnRename)
  ON_COMMAND(ID_CONTACT_DELETE, OnDelete)
  ON_COMMAND(ID_ADD_TO_CONTACT_LIST, OnAddToContactList)
  ON_COMMAND(ID_CONTACT_HOME_PAGE, OnHomePage)
  ON_COMMAND_RANGE(ID_SEND_EMAIL, ID_SEND_EMAIL_WITH_NOTICE, OnMail)
  ON_COMMAND_RANGE(ID_CONTACT_EMAIL, ID_CONTACT_EMAIL, OnMail)
END_MESSAGE_MAP()

BCPhoneTreeView::BCPhoneTreeView() : m_dropTarget(std::make_unique<BCPhoneTreeDropTarget>(this)) {}

// Defined here because deleting the drop target needs its complete class, which only this source
// file has.
BCPhoneTreeView::~BCPhoneTreeView() = default;

BOOL BCPhoneTreeView::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style |= kTreeStyles;
  return CTreeView::PreCreateWindow(cs);
}

int BCPhoneTreeView::OnCreate(LPCREATESTRUCT cs) {
  if (CTreeView::OnCreate(cs) == -1) return -1;
  ::SetWindowLong(m_hWnd, GWL_STYLE, ::GetWindowLong(m_hWnd, GWL_STYLE) | kTreeStyles);
  if (CImageList* images = GetSharedImageList()) {
    GetTreeCtrl().SetImageList(images, TVSIL_NORMAL);
    GetTreeCtrl().SetImageList(images, TVSIL_STATE);
  }
  if (CFont* font = GetNormalFont()) SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font->m_hObject), FALSE);
  m_dropTarget->Register(this);
  return 0;
}

void BCPhoneTreeView::OnDestroy() {
  // Revoked before the base class handles the message, while the window it was registered for
  // still exists.
  m_dropTarget->Revoke();
  CTreeView::OnDestroy();
}

// ---- items ------------------------------------------------------------------

BCAddressBookNode* BCPhoneTreeView::NodeOf(HTREEITEM item) const {
  return item ? reinterpret_cast<BCAddressBookNode*>(GetTreeCtrl().GetItemData(item)) : nullptr;
}

// Nodes keep no item handle, so the whole control is searched, collapsed branches included. The
// cost grows with the number of items; a null node finds nothing.
HTREEITEM BCPhoneTreeView::FindItem(const BCAddressBookNode* node) const {
  if (!node) return nullptr;
  CTreeCtrl& tree = GetTreeCtrl();
  std::vector<HTREEITEM> pending;
  for (HTREEITEM top = tree.GetRootItem(); top; top = tree.GetNextSiblingItem(top)) pending.push_back(top);
  while (!pending.empty()) {
    HTREEITEM item = pending.back();
    pending.pop_back();
    if (NodeOf(item) == node) return item;
    for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child))
      pending.push_back(child);
  }
  return nullptr;
}

// Adds the node and, by recursion, everything below it. A null parent means the top level and a
// null predecessor means last.
HTREEITEM BCPhoneTreeView::InsertItems(BCAddressBookNode* node, HTREEITEM parent, HTREEITEM after) {
  TVINSERTSTRUCT insert{};
  insert.hParent = parent ? parent : TVI_ROOT;
  insert.hInsertAfter = after ? after : TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
  // Text and images are fetched by OnGetDispInfo, so a rename or a change of state needs a
  // repaint, not an update of the item.
  insert.item.pszText = LPSTR_TEXTCALLBACK;
  insert.item.iImage = I_IMAGECALLBACK;
  insert.item.iSelectedImage = I_IMAGECALLBACK;
  insert.item.lParam = reinterpret_cast<LPARAM>(node);
  CTreeCtrl& tree = GetTreeCtrl();
  HTREEITEM item = tree.InsertItem(&insert);
  if (!item) return nullptr;
  for (BCAddressBookNode* child = node->m_firstChild; child; child = child->m_next) InsertItems(child, item, TVI_LAST);
  // Expanded after the children are in, because the control does not expand an item that has none.
  if (node->m_expanded) tree.Expand(item, TVE_EXPAND);
  return item;
}

// Besides inserting, opens the parent so that the new item is in view. The node must already be
// linked into the model, as its m_parent is read here.
HTREEITEM BCPhoneTreeView::InsertNodeItems(BCAddressBookNode* node, HTREEITEM parent, HTREEITEM after) {
  HTREEITEM item = InsertItems(node, parent, after);
  if (item && parent && node->m_parent && node->m_parent->m_firstChild) {
    GetTreeCtrl().Expand(parent, TVE_EXPAND);
    node->m_parent->m_expanded = 1;
  }
  return item;
}

// Closes an item that has lost its last child, so that an emptied folder gets the closed picture;
// a null item or one that still has children is left alone.
void BCPhoneTreeView::CollapseIfEmpty(HTREEITEM item) {
  if (!item || GetTreeCtrl().GetChildItem(item)) return;
  GetTreeCtrl().Expand(item, TVE_COLLAPSE);
  if (BCAddressBookNode* node = NodeOf(item)) node->m_expanded = 0;
  GetTreeCtrl().SetItemImage(item, I_IMAGECALLBACK, I_IMAGECALLBACK);
}

// The selection decides the place. An open folder below the depth limit takes the record as its
// first child; any other selected entry gets it as the next sibling. With the root or nothing
// selected, it goes first under the root.
HTREEITEM BCPhoneTreeView::InsertEntry(BCListItem* record) {
  if (!record) return nullptr;
  CTreeCtrl& tree = GetTreeCtrl();
  HTREEITEM selected = tree.GetSelectedItem();
  HTREEITEM parentItem = selected ? tree.GetParentItem(selected) : nullptr;
  BCAddressBookNode* node = nullptr;
  HTREEITEM item = nullptr;
  if (parentItem) {
    BCAddressBookNode* at = NodeOf(selected);
    if (IsFolder(at->m_item) && at->m_expanded && AddressBookNodeDepth(at) < kAddressBookMaxDepth) {
      node = AddAddressBookNode(at, record, 0, nullptr);
      item = InsertNodeItems(node, selected, TVI_FIRST);
    } else {
      node = AddAddressBookNode(at->m_parent, record, 0, at);
      item = InsertNodeItems(node, parentItem, selected);
    }
  } else {
    HTREEITEM root = tree.GetRootItem();
    if (!root) return nullptr;
    tree.Expand(root, TVE_EXPAND);
    node = AddAddressBookNode(&g_AddressBookTree, record, 0, nullptr);
    item = InsertNodeItems(node, root, TVI_FIRST);
    g_AddressBookTree.m_expanded = 1;
  }
  if (!item) return nullptr;
  // The new node counts as open, so after adding a folder, which is then selected, the next new
  // entry goes into it rather than beside it.
  node->m_expanded = 1;
  tree.SelectItem(item);
  tree.Expand(item, TVE_EXPAND);
  return item;
}

void BCPhoneTreeView::NewFolder() {
  // No free folder id: no new folder.
  if (BCGroupItem* folder = AddAddressBookFolder()) InsertEntry(folder);
}

void BCPhoneTreeView::OnNewFolder() { NewFolder(); }

// Sorts the root's direct children only; the order inside folders stays. Nodes are relinked first
// and the items are then rebuilt from them.
void BCPhoneTreeView::SortRoot() {
  BCAddressBookNode* root = &g_AddressBookTree;
  // Collected beforehand because unlinking changes the sibling links this loop follows.
  std::vector<BCAddressBookNode*> children;
  for (BCAddressBookNode* child = root->m_firstChild; child; child = child->m_next) children.push_back(child);
  // The stable sort leaves names that differ only in case in their present order: "bob", "Anna",
  // "anna" becomes "Anna", "anna", "bob".
  std::stable_sort(children.begin(), children.end(), [](const BCAddressBookNode* a, const BCAddressBookNode* b) {
    return CompareAddressBookItems(a->m_item, b->m_item) < 0;
  });
  // Remembered as a node, since the item handles do not survive the rebuild below.
  BCAddressBookNode* selected = NodeOf(GetTreeCtrl().GetSelectedItem());
  for (BCAddressBookNode* child : children) BCAddressBookNode::Unlink(child);
  BCAddressBookNode* last = nullptr;
  for (BCAddressBookNode* child : children) {
    // A null predecessor puts the first child at the front; each later one follows the one just
    // inserted.
    root->InsertChild(child, last);
    last = child;
  }
  CTreeCtrl& tree = GetTreeCtrl();
  HTREEITEM rootItem = FindItem(root);
  if (!rootItem) return;
  while (HTREEITEM child = tree.GetChildItem(rootItem)) tree.DeleteItem(child);
  for (BCAddressBookNode* child : children) InsertItems(child, rootItem, TVI_LAST);
  if (HTREEITEM again = FindItem(selected)) tree.SelectItem(again);
}

// ---- the model's messages --------------------------------------------------------

LRESULT BCPhoneTreeView::SetTree(BCAddressBookNode* node) {
  if (!node) return 0;
  // A node without a parent is the root and brings the whole book; any other node is added at the
  // place it already has in the model.
  if (!node->m_parent) {
    HTREEITEM top = InsertItems(node, nullptr, TVI_LAST);
    if (!top) return 0;
    // The book opens with the root's entries in view.
    if (node->m_firstChild) {
      GetTreeCtrl().Expand(top, TVE_EXPAND);
      node->m_expanded = 1;
    }
    GetTreeCtrl().SelectItem(top);
    return 1;
  }
  HTREEITEM parent = FindItem(node->m_parent);
  if (!parent) return 0;
  // If the node has no shown predecessor, its item goes first under the parent.
  HTREEITEM previous = FindItem(node->m_previous);
  return InsertNodeItems(node, parent, previous ? previous : TVI_FIRST) ? 1 : 0;
}

// Takes a node off the screen when the model removes it. The answer PHONEBOOK_NODE_KEPT tells that
// the pane still holds the node and will free it itself, in EndSubDialog.
LRESULT BCPhoneTreeView::RemoveNode(BCAddressBookNode* node) {
  if (!node) return 0;
  LRESULT answer = 1;
  if (m_subDialog && node == m_dialogNode) {
    // The dialog still refers to the node: it is asked to close, and the
    // node is freed once it has.
    m_subDialog->PostMessage(WM_CLOSE_DIALOG);
    m_keptNode = node;
    m_dialogNode = nullptr;
    // OnDelete reads this after its question closes; null tells it that nothing is left to delete.
    if (m_workingNode == node) m_workingNode = nullptr;
    answer = PHONEBOOK_NODE_KEPT;
  }
  // Ends a drag of this node as well: without these two marks HitTestDropTarget refuses every
  // further position.
  if (node == m_workingNode) {
    m_workingNode = nullptr;
    m_draggedItem = nullptr;
  }
  if (BCPhoneFrame* frame = FrameOf(this)) frame->ForgetEntry(node->m_item);
  if (HTREEITEM item = FindItem(node)) {
    // Read before the deletion, after which the handle can no longer be asked for its parent.
    HTREEITEM parent = GetTreeCtrl().GetParentItem(item);
    GetTreeCtrl().DeleteItem(item);
    CollapseIfEmpty(parent);
  }
  ShowMovedToRoot();
  return answer;
}

// What lay below a removed entry the model has put first under the root;
// its items went with the entry's and come back there.
void BCPhoneTreeView::ShowMovedToRoot() {
  HTREEITEM root = FindItem(&g_AddressBookTree);
  if (!root) return;
  std::vector<BCAddressBookNode*> moved;
  // Stops at the first child that has an item, which relies on the moved nodes being at the front.
  // With children X, Y, A and only A shown, X and Y are collected and inserted in that order.
  for (BCAddressBookNode* child = g_AddressBookTree.m_firstChild; child && !FindItem(child); child = child->m_next)
    moved.push_back(child);
  HTREEITEM after = TVI_FIRST;
  for (BCAddressBookNode* child : moved) after = InsertNodeItems(child, root, after);
}

LRESULT BCPhoneTreeView::UpdateNode(BCAddressBookNode* node) {
  HTREEITEM item = FindItem(node);
  if (!item) return 0;
  RECT r{};
  // An item hidden in a collapsed branch has no rectangle and needs no repaint; the node still
  // counts as updated.
  if (GetTreeCtrl().GetItemRect(item, &r, FALSE)) ::InvalidateRect(m_hWnd, &r, TRUE);
  return 1;
}

// ---- notifications ---------------------------------------------------------------

void BCPhoneTreeView::OnGetDispInfo(NMHDR* header, LRESULT* result) {
  auto* info = reinterpret_cast<NMTVDISPINFO*>(header);
  const BCAddressBookNode* node = reinterpret_cast<const BCAddressBookNode*>(info->item.lParam);
  *result = 0;
  if (!node) return;
  if ((info->item.mask & TVIF_TEXT) && info->item.pszText && info->item.cchTextMax > 0) {
    // A full-length copy leaves no terminator, so the last byte is set by hand: a buffer of 260
    // takes at most 259 characters of the name.
    std::strncpy(info->item.pszText, NameOf(node->m_item), static_cast<size_t>(info->item.cchTextMax) - 1);
    info->item.pszText[info->item.cchTextMax - 1] = '\0';
  }
  if (info->item.mask & TVIF_IMAGE) info->item.iImage = ImageOf(node);
  if (info->item.mask & TVIF_SELECTEDIMAGE) info->item.iSelectedImage = ImageOf(node);
}

// A folder or null clears the entry display. The message is sent, not posted, so the frame has
// dealt with it before the caller goes on to delete anything.
void BCPhoneTreeView::ShowEntry(BCListItem* record) {
  CFrameWnd* frame = GetParentFrame();
  if (frame)
    frame->SendMessage(WM_PHONEBOOK_SHOW_ENTRY, 0,
                       reinterpret_cast<LPARAM>(record && !IsFolder(record) ? record : nullptr));
}

void BCPhoneTreeView::OnSelChanged(NMHDR* header, LRESULT* result) {
  auto* info = reinterpret_cast<NMTREEVIEW*>(header);
  BCAddressBookNode* node = NodeOf(info->itemNew.hItem);
  ShowEntry(node ? node->m_item : nullptr);
  *result = 0;
}

void BCPhoneTreeView::OnRightClick(NMHDR*, LRESULT* result) {
  *result = 0;
  // The notification carries no position, so the click is located by the cursor.
  POINT screen{};
  ::GetCursorPos(&screen);
  POINT client = screen;
  ::ScreenToClient(m_hWnd, &client);
  UINT flags = 0;
  HTREEITEM item = GetTreeCtrl().HitTest(CPoint(client.x, client.y), &flags);
  if (!item || !(flags & TVHT_ONITEM)) return;
  // The menu's commands act on the selected item, and a right click alone does not move the
  // selection.
  GetTreeCtrl().SelectItem(item);
  BCAddressBookNode* node = NodeOf(item);
  if (!node || !node->m_item) return;
  // The folder menu is told whether the folder lies below the root (1) or is the root itself (0).
  if (IsFolder(node->m_item))
    ShowPhoneBookFolderMenu(this, screen.x, screen.y, node->m_parent ? 1 : 0);
  else
    ShowPhoneBookEntryMenu(this, screen.x, screen.y, static_cast<BCContact*>(node->m_item));
  *result = 1;
}

void BCPhoneTreeView::OnItemExpanded(NMHDR* header, LRESULT* result) {
  auto* info = reinterpret_cast<NMTREEVIEW*>(header);
  // Records what the owner opened or closed, for the folder picture, for InsertEntry's choice of
  // place and for rebuilding the items.
  if (BCAddressBookNode* node = NodeOf(info->itemNew.hItem)) node->m_expanded = info->action == TVE_EXPAND ? 1 : 0;
  *result = 0;
}

void BCPhoneTreeView::OnKeyDown(NMHDR* header, LRESULT* result) {
  auto* info = reinterpret_cast<NMTVKEYDOWN*>(header);
  // Posted so that the modal question opens after this notification has returned.
  if (info->wVKey == VK_DELETE) PostMessage(WM_COMMAND, ID_CONTACT_DELETE, 0);
  *result = 0;
}

void BCPhoneTreeView::OnEndLabelEdit(NMHDR* header, LRESULT* result) {
  auto* info = reinterpret_cast<NMTVDISPINFO*>(header);
  *result = FALSE;
  const char* text = info->item.pszText;
  // The control passes null when the edit was cancelled.
  if (!text) return;
  // The records' texts are stored between 0xFE separators.
  if (HoldsSeparator(text)) return;
  // The edited item, which need not be the selected one.
  BCAddressBookNode* node = NodeOf(info->item.hItem);
  BCListItem* record = node ? node->m_item : nullptr;
  if (!record) return;
  // A folder is renamed itself, while a contact only gets an alias; each is stored at once.
  if (IsFolder(record)) {
    auto* folder = static_cast<BCGroupItem*>(record);
    folder->SetName(text);
    g_OwnerDatabase.Save(0, folder->m_groupId, folder);
  } else {
    auto* contact = static_cast<BCContact*>(record);
    contact->SetAlias(text);
    SaveContact(contact, 1);
    mainwnd::RefreshContact(contact);
  }
  mainwnd::Redraw();
  *result = TRUE;
}

// ---- dragging -------------------------------------------------------------------

void BCPhoneTreeView::OnBeginDrag(NMHDR* header, LRESULT* result) {
  *result = 0;
  auto* info = reinterpret_cast<NMTREEVIEW*>(header);
  BCAddressBookNode* node = NodeOf(info->itemNew.hItem);
  // A drag that is still running blocks a second one, which would overwrite its marks.
  if (!node || !node->m_item || m_draggedItem) return;
  m_draggedItem = info->itemNew.hItem;
  m_workingNode = node;
  BCListItem* record = node->m_item;
  m_dataSource.CacheGlobalData(UserClipboardFormat(),
                               MakeDraggedContactBlock(static_cast<DWORD>(record->GetNumber()), record->m_group,
                                                       NameOf(record)));
  // Returns only when the drag is over, so the two marks are set for just as long as hovering and
  // dropping need them.
  m_dataSource.DoDragDrop(DROPEFFECT_COPY);
  m_draggedItem = nullptr;
  m_workingNode = nullptr;
  m_dataSource.Empty();
}

// Gives the item under a screen position if the dragged node may go there, and moves the highlight
// to it. Without a drag from this tree the answer is null.
HTREEITEM BCPhoneTreeView::HitTestDropTarget(int x, int y) {
  if (!m_draggedItem || !m_workingNode) return nullptr;
  POINT client{x, y};
  ::ScreenToClient(m_hWnd, &client);
  UINT flags = 0;
  CTreeCtrl& tree = GetTreeCtrl();
  HTREEITEM item = tree.HitTest(CPoint(client.x, client.y), &flags);
  if (item && !(flags & TVHT_ONITEM)) item = nullptr;
  // Refuses the dragged node itself and everything below it, since linking a node under its own
  // descendant would close a loop. Dragging folder A over C in A/B/C climbs C, B, A and meets the
  // dragged node.
  for (BCAddressBookNode* up = NodeOf(item); item && up; up = up->m_parent)
    if (up == m_workingNode) item = nullptr;
  // A null item removes the highlight, so a refused position shows none.
  tree.SelectDropTarget(item);
  return item;
}

void BCPhoneTreeView::ClearDropHighlight() { GetTreeCtrl().SelectDropTarget(nullptr); }

int BCPhoneTreeView::DropAt(int x, int y) {
  HTREEITEM target = HitTestDropTarget(x, y);
  if (!target) return 0;
  ClearDropHighlight();
  CTreeCtrl& tree = GetTreeCtrl();
  BCAddressBookNode* node = m_workingNode;
  BCAddressBookNode* targetNode = NodeOf(target);
  BCAddressBookNode* oldParent = node->m_parent;
  // Looked up now because the dragged item is deleted before the old parent is checked.
  HTREEITEM oldParentItem = tree.GetParentItem(m_draggedItem);
  BCAddressBookNode::Unlink(node);
  HTREEITEM item = nullptr;
  HTREEITEM targetParent = tree.GetParentItem(target);
  // Dropped on a contact, the node becomes its next sibling; dropped on a folder or the root, it
  // becomes the first child.
  if (targetParent && !IsFolder(targetNode->m_item)) {
    targetNode->m_parent->InsertChild(node, targetNode);
    tree.DeleteItem(m_draggedItem);
    item = InsertNodeItems(node, targetParent, target);
  } else {
    if (!targetParent) tree.Expand(target, TVE_EXPAND);
    targetNode->InsertChild(node, nullptr);
    // The old items go before the new ones come, so that FindItem never has two items for one
    // node.
    tree.DeleteItem(m_draggedItem);
    item = InsertNodeItems(node, target, TVI_FIRST);
  }
  // The model is asked, not the control: after a move within the same folder the parent still has
  // a child and stays open.
  if (oldParent && !oldParent->m_firstChild) CollapseIfEmpty(oldParentItem);
  // The old handle is gone, but the drag call has not returned yet, so the mark moves to the new
  // item.
  m_draggedItem = item;
  if (item) tree.SelectItem(item);
  return 1;
}

// ---- commands ------------------------------------------------------------------

BCContact* BCPhoneTreeView::SelectedContact() const {
  BCAddressBookNode* node = NodeOf(GetTreeCtrl().GetSelectedItem());
  if (!node || !node->m_item || IsFolder(node->m_item)) return nullptr;
  return static_cast<BCContact*>(node->m_item);
}

void BCPhoneTreeView::OnRename() {
  if (HTREEITEM selected = GetTreeCtrl().GetSelectedItem()) GetTreeCtrl().EditLabel(selected);
}

// Must run after each modal dialog: it drops the pointer to the dialog, frees a node that
// RemoveNode kept for it, and repeats a close of the book that CanCloseBook put off.
void BCPhoneTreeView::EndSubDialog() {
  m_subDialog = nullptr;
  m_dialogNode = nullptr;
  if (m_keptNode) {
    delete m_keptNode;
    m_keptNode = nullptr;
  }
  if (m_closePending) {
    m_closePending = 0;
    if (CFrameWnd* frame = GetParentFrame()) frame->PostMessage(WM_CLOSE_DIALOG);
  }
}

void BCPhoneTreeView::OnDelete() {
  CTreeCtrl& tree = GetTreeCtrl();
  HTREEITEM selected = tree.GetSelectedItem();
  // The root has no parent item and cannot be deleted, and only one dialog may be open at a time.
  if (!selected || !tree.GetParentItem(selected) || m_subDialog) return;
  BCAddressBookNode* node = NodeOf(selected);
  if (!node || !node->m_item) return;
  const bool folder = IsFolder(node->m_item);
  BCContact* contact = folder ? nullptr : static_cast<BCContact*>(node->m_item);
  BCConfirmRemoveDialog confirm(contact, folder ? IDS_PHONEBOOK_DELETE_FOLDER_CAPTION : IDS_PHONEBOOK_DELETE_USER_CAPTION,
                                folder ? IDS_PHONEBOOK_DELETE_FOLDER : IDS_PHONEBOOK_DELETE_USER, 0, 0, 0, this);
  // The two marks serve different ends: m_dialogNode makes RemoveNode keep the node alive for the
  // dialog, m_workingNode shows afterwards whether it is still in the book.
  m_workingNode = node;
  m_dialogNode = node;
  m_subDialog = &confirm;
  const INT_PTR answer = confirm.DoModal();
  // The node went while the question was open: nothing more to delete.
  node = m_workingNode;
  m_workingNode = nullptr;
  if (answer == IDOK && node) {
    ShowEntry(nullptr);
    // The items go first: none may show a node that is gone.
    HTREEITEM item = FindItem(node);
    HTREEITEM parent = item ? tree.GetParentItem(item) : nullptr;
    if (item) tree.DeleteItem(item);
    CollapseIfEmpty(parent);
    DeleteAddressBookNode(node);
  }
  // Needed after a cancel too, since m_subDialog points at a local object that ends with this
  // function.
  EndSubDialog();
}

void BCPhoneTreeView::OnAddToContactList() {
  BCContact* contact = SelectedContact();
  if (!contact || m_subDialog) return;
  BCAddressBookNode* node = NodeOf(GetTreeCtrl().GetSelectedItem());
  m_dialogNode = node;
  // A contact in this state is looked up first; adding goes on only if that dialog ends with OK.
  if (contact->m_authorization == kBookOnlyState) {
    BCFetchUserDialog fetch(contact, kFetchKind, this);
    m_subDialog = &fetch;
    const INT_PTR answer = fetch.DoModal();
    // A null m_dialogNode means that RemoveNode took the node while the dialog was open, so there
    // is nothing to add.
    if (answer != IDOK || !m_dialogNode) {
      EndSubDialog();
      return;
    }
    // The fetch dialog ends with this block, so its pointer must not stay. m_dialogNode remains
    // set because the adding step still concerns that node.
    m_subDialog = nullptr;
  }
  AddUserFromSearch(contact, m_hWnd, &m_subDialog, 0);
  EndSubDialog();
}

void BCPhoneTreeView::OnHomePage() {
  BCContact* contact = SelectedContact();
  if (contact && contact->m_homepage && *contact->m_homepage) OpenWebPage(contact->m_homepage);
}

void BCPhoneTreeView::OnMail(UINT command) {
  // The entry menu's mail items and the pane's own e-mail command.
  if (BCContact* contact = SelectedContact()) RunContactCommand(contact, command == ID_CONTACT_EMAIL ? ID_SEND_EMAIL : command);
}

// ---- closing -------------------------------------------------------------------

int BCPhoneTreeView::CanCloseBook() {
  if (m_subDialog) {
    m_subDialog->PostMessage(WM_CLOSE_DIALOG);
    // Without this mark the owner's wish to close would be lost once the dialog is gone.
    m_closePending = 1;
    return 0;
  }
  ShowEntry(nullptr);
  // Removes the items while their nodes still exist, as painting an item reads its node.
  GetTreeCtrl().DeleteAllItems();
  return 1;
}
