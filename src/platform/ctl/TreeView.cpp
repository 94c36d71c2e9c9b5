// The tree view: items kept by number under their parents, the visible
// rows laid out from the expanded items, the caret and drop highlight,
// keyboard and mouse input, label editing in a child edit control and the
// tree view notifications.
#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "platform/ctl/ControlState.h"
#include "platform/ctl/WinTreeView.h"
#include "platform/gdi/WinText.h"
#include "platform/wm/WinUpdateArea.h"

namespace platform::ctl {
namespace {

// Equals 0x8200, which is clear of the TVM_ messages that Respond hands to Message before it looks
// at anything else.
constexpr UINT kEndEdit = WM_USER + 0x7E00;  // posted by the label edit: wParam cancel, lParam the edit
constexpr UINT_PTR kEditTimer = 2;
// Longest display text asked of the parent, without the terminator; ItemText's buffer has one more
// place for it.
constexpr int kDispTextMax = 260;

using Id = ULONG_PTR;

// One item. Links are ids, not pointers, and run both ways: parent here must match an entry in
// that parent's children (or in Tree::top). Insert and DeleteTree change both sides together.
struct Node {
  Id parent = 0;  // 0: a top item
  std::vector<Id> children;
  std::string text;
  // The text is asked of the parent at each use; text stays empty meanwhile.
  bool callback = false;
  int image = 0, selectedImage = 0;
  int children_ = 0;  // cChildren as set (I_CHILDRENCALLBACK asks)
  // Whether children_ was ever given. Without it, only the real child list decides whether the
  // item has children.
  bool childrenSet = false;
  // TVIS_ bits. TVIS_SELECTED follows the caret and is not taken from callers; PutItem masks it
  // out.
  UINT state = 0;
  LPARAM data = 0;
};

// State of one tree window, held in Table. A Node pointer stays good while others are inserted or
// erased, as std::map does not move its nodes, but it dies with its own item. A notification
// handler may delete that item, hence the repeated Find after notifications.
struct Tree {
  std::map<Id, Node> nodes;
  std::vector<Id> top;  // the top items in order
  // 0 means none for both.
  Id caret = 0, drop = 0;
  int firstVisible = 0;  // index into the visible rows
  int itemHeight = 16;
  int indent = 19;
  HIMAGELIST images[3] = {};
  HFONT font = nullptr;
  bool focused = false;
  // Set while a label is being edited. edit, editing and editProc are filled together by BeginEdit
  // and cleared by EndEdit.
  HWND edit = nullptr;
  Id editing = 0;
  WNDPROC editProc = nullptr;
  // The item under the held left button; 0 once it is released, turned into a drag, deleted or the
  // capture is lost.
  Id pressed = 0;
  POINT pressedAt{};
  // Whether the pressed item was the caret before the press. MouseDown selects at once, so MouseUp
  // could not tell any more.
  bool pressedOnCaret = false;
};

// One counter for all trees. It starts at 1 so that 0 can mean no item, and ids are not handed out
// again, so a handle to a deleted item finds nothing instead of a newer item.
std::atomic<Id> g_nextId{1};

StateTable<Tree>& Table() {
  // Never deleted, so the table is still there for windows that go while static objects are being
  // destroyed.
  static auto* t = new StateTable<Tree>;
  return *t;
}

DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }

// The whole tree painted anew; nothing more to ask while its next paint
// covers it all already, as while it is filled item by item.
void RepaintAll(HWND hwnd) {
  RECT client{};
  GetClientRect(hwnd, &client);
  if (!platform::ClientAreaDue(hwnd, client)) InvalidateRect(hwnd, nullptr, TRUE);
}
HTREEITEM Handle(Id id) { return reinterpret_cast<HTREEITEM>(id); }
Id IdOf(HTREEITEM h) { return reinterpret_cast<Id>(h); }

// Null for 0 and for the handles of deleted items, so callers can test a handle and its existence
// in one step.
Node* Find(Tree& t, Id id) {
  auto it = t.nodes.find(id);
  return it == t.nodes.end() ? nullptr : &it->second;
}
Node* Find(Tree& t, HTREEITEM h) { return Find(t, IdOf(h)); }

// The list itself, not a copy, so changes through it change the tree. The parent must exist:
// operator[] would quietly add an empty node for an unknown id.
std::vector<Id>& Siblings(Tree& t, Id parent) { return parent ? t.nodes[parent].children : t.top; }

bool Expanded(const Node& n) { return (n.state & TVIS_EXPANDED) != 0; }

// Walks depth first, each item before its children, and enters only expanded ones. at() throws if
// a list names an id without a node, so lists and nodes must agree.
void Visible(const Tree& t, const std::vector<Id>& level, std::vector<Id>* out) {
  for (Id id : level) {
    out->push_back(id);
    const Node& n = t.nodes.at(id);
    if (Expanded(n)) Visible(t, n.children, out);
  }
}

// The index in this list is the row number used for scrolling, painting and hit tests. It is built
// anew at each call: an expanded A with children B and C, followed by D, gives A, B, C, D.
std::vector<Id> VisibleRows(const Tree& t) {
  std::vector<Id> out;
  Visible(t, t.top, &out);
  return out;
}

// Counts the steps up to a top item, which itself has depth 0.
int Depth(Tree& t, Id id) {
  int d = 0;
  for (Node* n = Find(t, id); n && n->parent; n = Find(t, n->parent)) ++d;
  return d;
}

// Whole rows only, and at least one so that paging and clamping work in a tiny window: 100 pixels
// of 16-pixel rows give 6.
int PageRows(HWND hwnd, const Tree& t) {
  RECT client;
  GetClientRect(hwnd, &client);
  return std::max(1, client.bottom / std::max(1, t.itemHeight));
}

// Scrolls to a row, as far as the rows allow. Calling it with the present firstVisible pulls that
// back into range after rows have gone.
void SetFirstVisible(HWND hwnd, Tree& t, int first) {
  int rows = static_cast<int>(VisibleRows(t).size());
  // The last page stays full: 20 rows with 6 to a page allow at most 14 as the first.
  first = std::clamp(first, 0, std::max(0, rows - PageRows(hwnd, t)));
  if (first == t.firstVisible) return;
  // Positive when the rows move down: going from first row 5 to 3 with 16-pixel rows gives 32.
  int dy = (t.firstVisible - first) * t.itemHeight;
  t.firstVisible = first;
  ScrollPixels(hwnd, dy);
}

// The vertical bar, in rows: shown while they do not all fit.
void UpdateBar(HWND hwnd, const Tree& t) {
  SetRowsBar(hwnd, static_cast<int>(VisibleRows(t).size()), PageRows(hwnd, t), t.firstVisible, false);
}

// The text shown for an item: its own, or the parent's answer.
std::string ItemText(HWND hwnd, Tree& t, Id id) {
  Node* n = Find(t, id);
  if (!n) return {};
  if (!n->callback) return n->text;
  char buffer[kDispTextMax + 1] = {};
  NMTVDISPINFO info{};
  info.item.mask = TVIF_TEXT;
  info.item.hItem = Handle(id);
  info.item.state = n->state;
  info.item.lParam = n->data;
  info.item.pszText = buffer;
  info.item.cchTextMax = kDispTextMax;
  SendNotify(hwnd, TVN_GETDISPINFO, &info.hdr);
  // The parent may have filled buffer or pointed pszText at a string of its own, so both are
  // passed on.
  return NotifiedText(info.item.pszText, buffer, kDispTextMax);
}

// The normal or the selected image index, asked of the parent when set to I_IMAGECALLBACK. A
// negative result makes PaintItem draw no icon.
int ItemImage(HWND hwnd, Tree& t, Id id, bool selected) {
  Node* n = Find(t, id);
  if (!n) return -1;
  int image = selected ? n->selectedImage : n->image;
  if (image != I_IMAGECALLBACK) return image;
  NMTVDISPINFO info{};
  info.item.mask = selected ? TVIF_SELECTEDIMAGE : TVIF_IMAGE;
  info.item.hItem = Handle(id);
  info.item.state = n->state;
  info.item.lParam = n->data;
  // Preset so that a parent that does not answer leaves the item without an icon, rather than with
  // image 0.
  info.item.iImage = info.item.iSelectedImage = -1;
  SendNotify(hwnd, TVN_GETDISPINFO, &info.hdr);
  return selected ? info.item.iSelectedImage : info.item.iImage;
}

// Decides in order: real children, then the count given by the caller, and only for
// I_CHILDRENCALLBACK a question to the parent. An item may thus show a button before its children
// are inserted.
bool HasChildren(HWND hwnd, Tree& t, Id id) {
  Node* n = Find(t, id);
  if (!n) return false;
  if (!n->children.empty()) return true;
  if (!n->childrenSet) return false;
  if (n->children_ != I_CHILDRENCALLBACK) return n->children_ > 0;
  NMTVDISPINFO info{};
  info.item.mask = TVIF_CHILDREN;
  info.item.hItem = Handle(id);
  info.item.lParam = n->data;
  SendNotify(hwnd, TVN_GETDISPINFO, &info.hdr);
  return info.item.cChildren > 0;
}

// The item as notifications carry it: handle, state and data, no text. Id 0 or a deleted item
// gives an all-zero TVITEM, which stands for no item.
TVITEM Brief(Tree& t, Id id) {
  TVITEM item{};
  Node* n = Find(t, id);
  if (!n) return item;
  item.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
  item.hItem = Handle(id);
  item.state = n->state;
  item.lParam = n->data;
  return item;
}

// Returns the parent's answer, which matters for codes such as TVN_SELCHANGING where non-zero
// refuses.
LRESULT NotifyTree(HWND hwnd, Tree& t, UINT code, UINT action, Id oldId, Id newId, POINT at = {0, 0}) {
  NMTREEVIEW n{};
  n.action = action;
  n.itemOld = Brief(t, oldId);
  n.itemNew = Brief(t, newId);
  n.ptDrag = at;
  return SendNotify(hwnd, code, &n.hdr);
}

// The row rectangle of a visible item and its label's part; false when
// the item is not visible.
bool Rects(HWND hwnd, Tree& t, Id id, RECT* row, RECT* label) {
  auto rows = VisibleRows(t);
  auto it = std::find(rows.begin(), rows.end(), id);
  if (it == rows.end()) return false;
  int index = static_cast<int>(it - rows.begin());
  RECT client;
  GetClientRect(hwnd, &client);
  // Counted from the first row shown, so rows scrolled off the top get a negative y: row 3 with
  // first row 5 and height 16 gives -32.
  int y = (index - t.firstVisible) * t.itemHeight;
  *row = RECT{0, y, client.right, y + t.itemHeight};
  // One indent for each level, plus one for the root column. Depth 2 with TVS_LINESATROOT and an
  // indent of 19 gives 57; 16-pixel icons move the label on to 76.
  int x = (Depth(t, id) + ((Style(hwnd) & TVS_LINESATROOT) ? 1 : 0)) * t.indent;
  int cx = 0, cy = 0;
  if (t.images[TVSIL_NORMAL] && ImageList_GetIconSize(t.images[TVSIL_NORMAL], &cx, &cy)) x += cx + 3;
  std::string text = ItemText(hwnd, t, id);
  HDC dc = GetDC(hwnd);
  // The width must be measured in the font that paints the label. The old font goes back before
  // the DC is released.
  HGDIOBJ old = t.font ? SelectObject(dc, reinterpret_cast<HGDIOBJ>(t.font)) : nullptr;
  SIZE size{};
  GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
  if (old) SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  *label = RECT{x, y, x + size.cx + 4, y + t.itemHeight};
  return true;
}

// Does nothing for an item in a collapsed branch, or when the row is already due for painting.
void Redraw(HWND hwnd, Tree& t, Id id) {
  RECT row, label;
  if (Rects(hwnd, t, id, &row, &label) && !platform::ClientAreaDue(hwnd, row)) InvalidateRect(hwnd, &row, TRUE);
}

// Opens every collapsed ancestor, with no expand notifications, then scrolls no further than
// needed.
void EnsureVisible(HWND hwnd, Tree& t, Id id) {
  bool changed = false;
  for (Node* n = Find(t, id); n && n->parent; n = Find(t, n->parent)) {
    Node* p = Find(t, n->parent);
    if (p && !Expanded(*p)) {
      p->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
      changed = true;
    }
  }
  if (changed) RepaintAll(hwnd);
  // Taken after the ancestors were opened, as that adds rows and changes the indexes.
  auto rows = VisibleRows(t);
  auto it = std::find(rows.begin(), rows.end(), id);
  if (it == rows.end()) return;
  int index = static_cast<int>(it - rows.begin());
  // A row above the page becomes the first. One below becomes the last whole row: row 20 with 6 to
  // a page makes 15 the first.
  if (index < t.firstVisible) SetFirstVisible(hwnd, t, index);
  else if (index >= t.firstVisible + PageRows(hwnd, t)) SetFirstVisible(hwnd, t, index - PageRows(hwnd, t) + 1);
}

// Moves the caret, asked of the parent first (TVN_SELCHANGING: non-zero
// refuses); false when refused.
bool Select(HWND hwnd, Tree& t, Id id, UINT action) {
  // Selecting the caret again sends no notifications; it only brings the item into view.
  if (id == t.caret) {
    if (id) EnsureVisible(hwnd, t, id);
    return true;
  }
  if (id && !Find(t, id)) return false;
  Id old = t.caret;
  if (NotifyTree(hwnd, t, TVN_SELCHANGING, action, old, id)) return false;
  if (id && !Find(t, id)) return false;  // gone meanwhile
  // Looked up after the question to the parent, whose handler may have deleted the old item.
  if (Node* o = Find(t, old)) o->state &= ~TVIS_SELECTED;
  Redraw(hwnd, t, old);
  t.caret = id;
  if (Node* n = Find(t, id)) {
    n->state |= TVIS_SELECTED;
    EnsureVisible(hwnd, t, id);
    Redraw(hwnd, t, id);
  }
  // An old caret that has gone meanwhile is reported as no item instead of by a dead handle.
  NotifyTree(hwnd, t, TVN_SELCHANGED, action, Find(t, old) ? old : 0, id);
  return true;
}

// An item is not its own ancestor, so Delete tests the item itself separately. A caret of 0 gives
// false.
bool IsAncestor(Tree& t, Id ancestor, Id id) {
  for (Node* n = Find(t, id); n && n->parent; n = Find(t, n->parent)) {
    if (n->parent == ancestor) return true;
  }
  return false;
}

// Expands or collapses; by user input the parent is asked (a non-zero
// answer to TVN_ITEMEXPANDING refuses) and told, by message not.
bool Expand(HWND hwnd, Tree& t, Id id, UINT code, bool notify, UINT action) {
  Node* n = Find(t, id);
  if (!n) return false;
  // TVE_TOGGLE is the collapse and expand bits together, so the mask keeps the action and drops
  // modifiers such as TVE_COLLAPSERESET.
  UINT how = code & TVE_TOGGLE;
  if (how == TVE_TOGGLE) how = Expanded(*n) ? TVE_COLLAPSE : TVE_EXPAND;
  bool expand = how == TVE_EXPAND;
  // Nothing to change, so nobody is notified. Expanding an open item tells whether it has
  // children; the other cases count as done.
  if (how == 0 || expand == Expanded(*n)) return expand ? HasChildren(hwnd, t, id) : true;
  if (expand && !HasChildren(hwnd, t, id)) return false;
  if (notify) {
    NMTREEVIEW nm{};
    nm.action = how;
    nm.itemNew = Brief(t, id);
    if (SendNotify(hwnd, TVN_ITEMEXPANDING, &nm.hdr)) return false;
    // The handler may insert children at this point or delete the item, so the node is looked up
    // again.
    n = Find(t, id);
    if (!n) return false;
  }
  if (expand) {
    n->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  } else {
    n->state &= ~TVIS_EXPANDED;
    // Forgets that the item was ever expanded; the child items themselves stay in the tree.
    if (code & TVE_COLLAPSERESET) n->state &= ~TVIS_EXPANDEDONCE;
  }
  RepaintAll(hwnd);
  if (notify) {
    NMTREEVIEW nm{};
    nm.action = how;
    nm.itemNew = Brief(t, id);
    SendNotify(hwnd, TVN_ITEMEXPANDED, &nm.hdr);
  }
  // A caret hidden by the collapse moves to the collapsed item.
  if (!expand && IsAncestor(t, id, t.caret)) Select(hwnd, t, id, action);
  // A collapse can leave fewer rows than firstVisible assumes; the call clamps it.
  SetFirstVisible(hwnd, t, t.firstVisible);
  return true;
}

// Copies only the fields named in the mask, for both a new item and TVM_SETITEM, so fields left
// out keep their values.
void PutItem(Node& n, const TVITEM& item) {
  if (item.mask & TVIF_TEXT) {
    // LPSTR_TEXTCALLBACK is a marker and not an address; it must be recognised before pszText is
    // read as a string.
    n.callback = item.pszText == LPSTR_TEXTCALLBACK;
    n.text = (item.pszText && !n.callback) ? std::string(item.pszText) : std::string();
  }
  if (item.mask & TVIF_IMAGE) n.image = item.iImage;
  if (item.mask & TVIF_SELECTEDIMAGE) n.selectedImage = item.iSelectedImage;
  if (item.mask & TVIF_PARAM) n.data = item.lParam;
  if (item.mask & TVIF_CHILDREN) {
    n.children_ = item.cChildren;
    n.childrenSet = true;
  }
  if (item.mask & TVIF_STATE) {
    UINT mask = item.stateMask & ~static_cast<UINT>(TVIS_SELECTED);  // the caret is moved by selecting
    // Bits outside the mask keep their old value; bits inside take the caller's, set or cleared.
    n.state = (n.state & ~mask) | (item.state & mask);
  }
}

// Returns the new id, or 0 for a null request, an unknown parent or an insert-after item that is
// not among the parent's children. These checks come before the tree is changed.
Id Insert(HWND hwnd, Tree& t, const TVINSERTSTRUCT* in) {
  if (!in) return 0;
  Id parent = (in->hParent == TVI_ROOT || !in->hParent) ? 0 : IdOf(in->hParent);
  if (parent && !Find(t, parent)) return 0;
  Node node;
  node.parent = parent;
  PutItem(node, in->item);
  std::vector<Id>& level = Siblings(t, parent);
  size_t at = level.size();
  if (in->hInsertAfter == TVI_FIRST) {
    at = 0;
  } else if (in->hInsertAfter == TVI_SORT) {
    std::string key = node.text;
    // Finds the place by comparing stored texts without regard to case, so it expects the siblings
    // to be in that order already. Callback items count as empty text here.
    at = static_cast<size_t>(SortedPosition(static_cast<int>(level.size()), [&](int k) {
      return CompareNoCase(key, t.nodes[level[static_cast<size_t>(k)]].text);
    }));
  } else if (in->hInsertAfter && in->hInsertAfter != TVI_LAST && in->hInsertAfter != TVI_ROOT) {
    auto it = std::find(level.begin(), level.end(), IdOf(in->hInsertAfter));
    if (it == level.end()) return 0;
    // One past the named sibling: after the first of three items the new one goes to index 1.
    at = static_cast<size_t>(it - level.begin()) + 1;
  }
  Id id = g_nextId++;
  // The reference level stays good here even when it lies inside another node, as adding to a
  // std::map does not move existing nodes.
  t.nodes.emplace(id, std::move(node));
  level.insert(level.begin() + static_cast<std::ptrdiff_t>(at), id);
  RepaintAll(hwnd);
  return id;
}

void EndEdit(HWND hwnd, Tree& t, bool cancel);

// Removes a branch from the bottom up, so the parent hears TVN_DELETEITEM for children before
// their own item. It leaves the caret alone: Delete must have moved it away first.
void DeleteTree(HWND hwnd, Tree& t, Id id) {
  Node* n = Find(t, id);
  if (!n) return;
  // A copy, because each nested call erases its item from the real list.
  std::vector<Id> children = n->children;
  for (Id c : children) DeleteTree(hwnd, t, c);
  // Ended as cancelled while the item still exists, so no edit control is left over a label that
  // has gone.
  if (t.editing == id) EndEdit(hwnd, t, true);
  // Sent before the erase so that itemOld still carries lParam, which lets the owner free what it
  // keeps there.
  NotifyTree(hwnd, t, TVN_DELETEITEM, 0, id, 0);
  n = Find(t, id);
  if (!n) return;
  std::vector<Id>& level = Siblings(t, n->parent);
  level.erase(std::remove(level.begin(), level.end(), id), level.end());
  // The drop highlight and the pressed item must not go on naming an erased id.
  if (t.drop == id) t.drop = 0;
  if (t.pressed == id) t.pressed = 0;
  t.nodes.erase(id);
}

BOOL Delete(HWND hwnd, Tree& t, HTREEITEM h) {
  // Both a null handle and TVI_ROOT mean the whole tree.
  if (h == TVI_ROOT || !h) {
    // A copy, as DeleteTree erases from t.top while this runs.
    std::vector<Id> top = t.top;
    t.caret = 0;  // the whole tree goes: no new caret to choose
    for (Id id : top) DeleteTree(hwnd, t, id);
    t.firstVisible = 0;
    RepaintAll(hwnd);
    return TRUE;
  }
  Id id = IdOf(h);
  Node* n = Find(t, id);
  if (!n) return FALSE;
  // The caret leaves an item that goes: to its next sibling, else the one
  // before, else its parent.
  if (t.caret == id || IsAncestor(t, id, t.caret)) {
    std::vector<Id>& level = Siblings(t, n->parent);
    auto it = std::find(level.begin(), level.end(), id);
    Id next = 0;
    // With siblings A, B, C, deleting B moves the caret to C, and deleting C moves it to B.
    if (it + 1 != level.end()) next = *(it + 1);
    else if (it != level.begin()) next = *(it - 1);
    else next = n->parent;
    // The parent may refuse the move, but the item goes all the same, so the caret is then dropped
    // by hand and not left on a deleted id.
    if (!Select(hwnd, t, next, TVC_UNKNOWN)) {
      if (Node* c = Find(t, t.caret)) c->state &= ~TVIS_SELECTED;
      t.caret = 0;
    }
  }
  DeleteTree(hwnd, t, id);
  // With fewer rows the old scroll position may lie past the end.
  SetFirstVisible(hwnd, t, t.firstVisible);
  RepaintAll(hwnd);
  return TRUE;
}

BOOL GetItem(HWND hwnd, Tree& t, TVITEM* item) {
  if (!item) return FALSE;
  Node* n = Find(t, item->hItem);
  if (!n) return FALSE;
  if (item->mask & TVIF_TEXT) {
    // Fails before any field has been written when there is no room for the text that was asked
    // for.
    if (!item->pszText || item->cchTextMax <= 0) return FALSE;
    CopyBounded(n->callback ? ItemText(hwnd, t, IdOf(item->hItem)) : n->text, item->pszText, item->cchTextMax);
  }
  if (item->mask & TVIF_IMAGE) item->iImage = n->image;
  if (item->mask & TVIF_SELECTEDIMAGE) item->iSelectedImage = n->selectedImage;
  if (item->mask & TVIF_PARAM) item->lParam = n->data;
  if (item->mask & TVIF_STATE) item->state = n->state & item->stateMask;
  // The caller's own value comes back as it was set, even I_CHILDRENCALLBACK; otherwise 0 or 1
  // from the real list.
  if (item->mask & TVIF_CHILDREN) item->cChildren = n->childrenSet ? n->children_ : (n->children.empty() ? 0 : 1);
  return TRUE;
}

// Answers TVM_GETNEXTITEM, with 0 for no such item. The codes in the first switch ignore the
// handle; the rest need an existing item.
Id NextItem(HWND hwnd, Tree& t, UINT code, HTREEITEM h) {
  Id id = IdOf(h);
  switch (code) {
    case TVGN_ROOT: return t.top.empty() ? 0 : t.top.front();
    case TVGN_CARET: return t.caret;
    case TVGN_DROPHILITE: return t.drop;
    case TVGN_FIRSTVISIBLE: {
      auto rows = VisibleRows(t);
      // In an empty tree firstVisible is 0 with no rows, so the index has to be checked.
      return t.firstVisible < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(t.firstVisible)] : 0;
    }
    // The last row of the expanded tree, which may be well below what the window shows.
    case TVGN_LASTVISIBLE: {
      auto rows = VisibleRows(t);
      return rows.empty() ? 0 : rows.back();
    }
    default: break;
  }
  // TVI_ROOT is no node, so this must be answered before Find turns it down.
  if (h == TVI_ROOT && code == TVGN_CHILD) return t.top.empty() ? 0 : t.top.front();
  Node* n = Find(t, id);
  if (!n) return 0;
  switch (code) {
    case TVGN_PARENT: return n->parent;
    case TVGN_CHILD: return n->children.empty() ? 0 : n->children.front();
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
      std::vector<Id>& level = Siblings(t, n->parent);
      auto it = std::find(level.begin(), level.end(), id);
      if (code == TVGN_NEXT) return it + 1 == level.end() ? 0 : *(it + 1);
      return it == level.begin() ? 0 : *(it - 1);
    }
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
      auto rows = VisibleRows(t);
      auto it = std::find(rows.begin(), rows.end(), id);
      // An item inside a collapsed branch has no row and therefore no visible neighbour.
      if (it == rows.end()) return 0;
      if (code == TVGN_NEXTVISIBLE) return it + 1 == rows.end() ? 0 : *(it + 1);
      return it == rows.begin() ? 0 : *(it - 1);
    }
    default: (void)hwnd; return 0;
  }
}

// Maps a client point to an item and sets flags to the part hit. Points above, below or past the
// last row give 0 and a null hItem.
Id HitTest(HWND hwnd, Tree& t, TVHITTESTINFO* info) {
  if (!info) return 0;
  info->hItem = nullptr;
  RECT client;
  GetClientRect(hwnd, &client);
  if (info->pt.y < 0) {
    info->flags = TVHT_ABOVE;
    return 0;
  }
  auto rows = VisibleRows(t);
  // A y of 50 with 16-pixel rows and first row 5 gives 5 + 3 = 8.
  int index = t.firstVisible + info->pt.y / std::max(1, t.itemHeight);
  if (info->pt.y >= client.bottom || index >= static_cast<int>(rows.size())) {
    info->flags = info->pt.y >= client.bottom ? TVHT_BELOW : TVHT_NOWHERE;
    return 0;
  }
  Id id = rows[static_cast<size_t>(index)];
  RECT row, label;
  Rects(hwnd, t, id, &row, &label);
  // The right edge of the button's column, which is one indent wide: depth 1 with TVS_LINESATROOT
  // and an indent of 19 gives 38, so the button takes 19 to 37.
  int buttonRight = (Depth(t, id) + ((Style(hwnd) & TVS_LINESATROOT) ? 1 : 0)) * t.indent;
  int cx = 0, cy = 0;
  bool icons = t.images[TVSIL_NORMAL] && ImageList_GetIconSize(t.images[TVSIL_NORMAL], &cx, &cy);
  int x = info->pt.x;
  // Tested from right to left, so each part needs little more than its left bound. With a label at
  // 57 and 16-pixel icons, 38 to 56 is the icon, 19 to 37 the button if there are children, and
  // the rest indent.
  if (x >= label.right) info->flags = TVHT_ONITEMRIGHT;
  else if (x >= label.left) info->flags = TVHT_ONITEMLABEL;
  else if (icons && x >= label.left - cx - 3) info->flags = TVHT_ONITEMICON;
  else if (x >= buttonRight - t.indent && x < buttonRight && HasChildren(hwnd, t, id)) info->flags = TVHT_ONITEMBUTTON;
  else info->flags = TVHT_ONITEMINDENT;
  info->hItem = Handle(id);
  return id;
}

// Label editing: an edit control of ours over the label, ended by Enter
// (kept), Esc (cancelled) or the focus leaving (kept).
LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND tree = GetParent(edit);
  Tree* t = Table().Find(tree);
  // Null once EndEdit has cleared editProc, or when the parent has no tree state; messages then go
  // to the default procedure.
  WNDPROC base = t ? t->editProc : nullptr;
  if (!base) return DefWindowProc(edit, message, wParam, lParam);
  switch (message) {
    // Asks for all keys so that a dialog does not take Enter and Esc for its default and cancel
    // buttons.
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS | CallWindowProc(base, edit, message, wParam, lParam);
    case WM_KEYDOWN:
      if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
        // Posted and not sent: EndEdit destroys this window, which must not happen inside its own
        // procedure. The handle goes along so that Respond can ignore a message about an edit that
        // has already ended.
        PostMessage(tree, kEndEdit, wParam == VK_ESCAPE, reinterpret_cast<LPARAM>(edit));
        return 0;
      }
      break;
    case WM_CHAR:
      // The characters that follow the two keys are dropped, as a single-line edit would beep at
      // them.
      if (wParam == '\r' || wParam == 0x1B) return 0;
      break;
    case WM_KILLFOCUS: {
      LRESULT r = CallWindowProc(base, edit, message, wParam, lParam);
      // Posted after the edit has handled the loss of focus itself. After an Enter or Esc this may
      // be a second request, which the handle check in Respond discards.
      PostMessage(tree, kEndEdit, 0, reinterpret_cast<LPARAM>(edit));
      return r;
    }
    default: break;
  }
  return CallWindowProc(base, edit, message, wParam, lParam);
}

// Selects the item, asks the parent (non-zero refuses) and puts an edit control over the label.
// Returns null when refused, when the item is gone or hidden, or when the window cannot be made.
HWND BeginEdit(HWND hwnd, Tree& t, Id id) {
  if (!Find(t, id)) return nullptr;
  // Only one edit exists at a time; an earlier one ends with its text kept.
  if (t.edit) EndEdit(hwnd, t, false);
  Select(hwnd, t, id, TVC_UNKNOWN);
  NMTVDISPINFO info{};
  info.item = Brief(t, id);
  info.item.mask |= TVIF_TEXT;
  std::string text = ItemText(hwnd, t, id);
  info.item.pszText = text.data();
  info.item.cchTextMax = static_cast<int>(text.size() + 1);
  if (SendNotify(hwnd, TVN_BEGINLABELEDIT, &info.hdr)) return nullptr;
  RECT row, label;
  // The handler may have deleted the item or hidden it, so both are checked before the label's
  // place is used.
  if (!Find(t, id) || !Rects(hwnd, t, id, &row, &label)) return nullptr;
  RECT client;
  GetClientRect(hwnd, &client);
  HWND edit = CreateWindowEx(0, "Edit", text.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, label.left - 2,
                             label.top, std::max(60, static_cast<int>(client.right - label.left + 2)), t.itemHeight, hwnd,
                             nullptr, nullptr, nullptr);
  if (!edit) return nullptr;
  if (t.font) SendMessage(edit, WM_SETFONT, reinterpret_cast<WPARAM>(t.font), FALSE);
  t.edit = edit;
  t.editing = id;
  // The previous procedure must be kept: EditProc passes on to it, and EndEdit puts it back.
  t.editProc = reinterpret_cast<WNDPROC>(SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditProc)));
  SendMessage(edit, EM_SETSEL, 0, -1);
  SetFocus(edit);
  return edit;
}

void EndEdit(HWND hwnd, Tree& t, bool cancel) {
  HWND edit = t.edit;
  if (!edit) return;
  Id id = t.editing;
  // Cleared first, so that a nested call, through a focus change or a notification handler, finds
  // no edit and returns.
  t.edit = nullptr;
  t.editing = 0;
  std::string text;
  int n = GetWindowTextLength(edit);
  // One place more for the terminator; the text is cut to the copied length afterwards.
  text.resize(static_cast<size_t>(std::max(n, 0)) + 1);
  int got = GetWindowText(edit, text.data(), n + 1);
  text.resize(static_cast<size_t>(std::clamp(got, 0, n)));
  // Asked before the window is destroyed, as the answer is lost with it. The tree takes the focus
  // back only if the edit had it, not when the user has gone elsewhere.
  bool hadFocus = GetFocus() == edit;
  // The control's own procedure goes back before DestroyWindow, so the loss of focus during it
  // posts no further kEndEdit.
  SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(t.editProc));
  t.editProc = nullptr;
  DestroyWindow(edit);
  if (hadFocus) SetFocus(hwnd);
  if (!Find(t, id)) return;
  NMTVDISPINFO info{};
  info.item = Brief(t, id);
  info.item.mask |= TVIF_TEXT;
  // A null text is how the parent sees that the edit was cancelled.
  info.item.pszText = cancel ? nullptr : text.data();
  info.item.cchTextMax = cancel ? 0 : static_cast<int>(text.size() + 1);
  // A non-zero answer keeps the new text (for items with texts of their own).
  LRESULT keep = SendNotify(hwnd, TVN_ENDLABELEDIT, &info.hdr);
  Node* node = Find(t, id);
  // Callback items are left out because their text belongs to the parent, which takes the new one
  // from the notification.
  if (keep && !cancel && node && !node->callback) node->text = text;
  Redraw(hwnd, t, id);
}

// Sets the row height from the font and then the icons, and must run after either changes. A font
// height of 13 gives 16; icons 16 high raise that to 17. If the font cannot be measured, the old
// height stays as the base.
void Measure(HWND hwnd, Tree& t) {
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = t.font ? SelectObject(dc, reinterpret_cast<HGDIOBJ>(t.font)) : nullptr;
  TEXTMETRIC tm{};
  if (GetTextMetrics(dc, &tm) && tm.tmHeight > 0) t.itemHeight = tm.tmHeight + 3;
  if (old) SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  int cx = 0, cy = 0;
  if (t.images[TVSIL_NORMAL] && ImageList_GetIconSize(t.images[TVSIL_NORMAL], &cx, &cy)) {
    t.itemHeight = std::max(t.itemHeight, cy + 1);
  }
}

// The lines of TVS_HASLINES are dotted: every other pixel, counted from the
// client's origin so that lines that meet keep one pattern. The dotted pen
// is selected.
void DottedLine(HDC dc, int x, int y, int length, bool across) {
  // A line starts only where x + y is even. One starting at (10, 5) begins at (11, 5) across, or
  // (10, 6) down, and is one shorter.
  if ((x + y) % 2 != 0) {
    (across ? x : y) += 1;
    --length;
  }
  if (length <= 0) return;
  MoveToEx(dc, x, y, nullptr);
  // LineTo leaves out its end point, so exactly length pixels are covered.
  LineTo(dc, across ? x + length : x, across ? y : y + length);
}

// The middle of a column of the indent, where the lines and buttons stand
// (column 0 is the one before the top items' labels).
int ColumnMiddle(const Tree& t, int column) { return (column + 1) * t.indent - t.indent / 2; }

// False for the last of its siblings, where the line down from the item stops.
bool HasNextSibling(Tree& t, Id id) {
  Node* n = Find(t, id);
  if (!n) return false;
  const std::vector<Id>& level = Siblings(t, n->parent);
  auto it = std::find(level.begin(), level.end(), id);
  return it != level.end() && it + 1 != level.end();
}

// The lines of one row: from the item's column to its label, up to the item
// above it (its parent or the sibling before), down to the sibling after,
// and through the row for every ancestor that has a sibling still to come.
void PaintLines(HWND hwnd, Tree& t, HDC dc, Id id, const RECT& row) {
  const int root = (Style(hwnd) & TVS_LINESATROOT) ? 1 : 0;
  const int column = Depth(t, id) + root;  // the item's line runs in the column before its own
  // Without TVS_LINESATROOT the top items have no column to their left and so no lines.
  if (column < 1) return;
  Node* n = Find(t, id);
  HPEN pen = CreatePen(PS_DOT, 1, GetSysColor(COLOR_3DSHADOW));
  HPEN oldPen = SelectObject(dc, pen);
  const int cy = (row.top + row.bottom) / 2;
  const int cx = ColumnMiddle(t, column - 1);
  // From the middle of the column to the label's column: with an indent of 19, column 1 gives a
  // line from 10 that is 9 long.
  DottedLine(dc, cx, cy, column * t.indent - cx, true);
  // Nothing stands above the very first top item, so its line has no upper half.
  const bool first = n->parent == 0 && !t.top.empty() && t.top.front() == id;
  if (!first) DottedLine(dc, cx, row.top, cy - row.top, false);
  if (HasNextSibling(t, id)) DottedLine(dc, cx, cy, row.bottom - cy, false);
  int level = column - 1;
  // Climbs one ancestor and one column at a time. An ancestor that is the last of its siblings
  // leaves its column blank; the level test stops before ancestors that have no column.
  for (Id a = n->parent; a && level > 0;) {
    --level;
    if (HasNextSibling(t, a)) DottedLine(dc, ColumnMiddle(t, level), row.top, row.bottom - row.top, false);
    Node* above = Find(t, a);
    a = above ? above->parent : 0;
  }
  // A pen must not be deleted while it is selected into a DC, so the old one goes back first.
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

// Painted in layers: lines, then the button over them, the icon, the label's background and at
// last the text. Changing the order would let the lines run through the button.
void PaintItem(HWND hwnd, Tree& t, HDC dc, Id id) {
  RECT row, label;
  if (!Rects(hwnd, t, id, &row, &label)) return;
  Node* n = Find(t, id);
  if (!n) return;
  if (Style(hwnd) & TVS_HASLINES) PaintLines(hwnd, t, dc, id, row);
  const int column = Depth(t, id) + ((Style(hwnd) & TVS_LINESATROOT) ? 1 : 0);
  // The button needs a column, so top items get one only with TVS_LINESATROOT.
  if ((Style(hwnd) & TVS_HASBUTTONS) && column * t.indent > 0 && HasChildren(hwnd, t, id)) {
    int cx = ColumnMiddle(t, column - 1), cy = (row.top + row.bottom) / 2;
    // Nine pixels square with cx and cy in its middle, as the right and bottom edges of a RECT are
    // not painted.
    RECT box{cx - 4, cy - 4, cx + 5, cy + 5};
    FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));  // the lines meet under it
    FrameRect(dc, &box, GetSysColorBrush(COLOR_GRAYTEXT));
    RECT bar{cx - 2, cy, cx + 3, cy + 1};
    FillRect(dc, &bar, GetSysColorBrush(COLOR_WINDOWTEXT));
    // The upright stroke turns the minus into a plus for a collapsed item.
    if (!Expanded(*n)) {
      RECT stem{cx, cy - 2, cx + 1, cy + 3};
      FillRect(dc, &stem, GetSysColorBrush(COLOR_WINDOWTEXT));
    }
  }
  // Without the focus the caret is marked only under TVS_SHOWSELALWAYS, and then in the grey of
  // COLOR_3DFACE.
  bool selected = id == t.caret && (t.focused || (Style(hwnd) & TVS_SHOWSELALWAYS));
  // The drop target looks like a focused selection, whether or not the tree has the focus.
  bool hot = id == t.drop || (selected && t.focused);
  int cx = 0, cy = 0;
  if (t.images[TVSIL_NORMAL] && ImageList_GetIconSize(t.images[TVSIL_NORMAL], &cx, &cy)) {
    // The selected image follows the caret alone, even while the selection itself is not shown.
    int image = ItemImage(hwnd, t, id, id == t.caret);
    if (image >= 0) ImageList_Draw(t.images[TVSIL_NORMAL], image, dc, label.left - cx - 2, row.top, ILD_TRANSPARENT);
  }
  if (hot || selected) FillRect(dc, &label, GetSysColorBrush(hot ? COLOR_HIGHLIGHT : COLOR_3DFACE));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  std::string text = ItemText(hwnd, t, id);
  RECT r = label;
  // Rects made the label four pixels wider than its text; this puts two of them on the left.
  r.left += 2;
  DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (id == t.caret && t.focused) DrawFocusRect(dc, &label);
}

void Paint(HWND hwnd, Tree& t) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  // WM_ERASEBKGND paints nothing, so the background of the area due is filled here.
  FillRect(dc, &ps.rcPaint, GetSysColorBrush(COLOR_WINDOW));
  HGDIOBJ old = t.font ? SelectObject(dc, reinterpret_cast<HGDIOBJ>(t.font)) : nullptr;
  // A list of its own: if a handler asked for a text or image deletes an item, PaintItem finds no
  // row for it and skips it.
  auto rows = VisibleRows(t);
  // One row more than fits whole, for the one cut off at the bottom.
  int last = std::min(static_cast<int>(rows.size()), t.firstVisible + PageRows(hwnd, t) + 1);
  for (int i = t.firstVisible; i < last; ++i) {
    RECT row{0, (i - t.firstVisible) * t.itemHeight, client.right, (i - t.firstVisible + 1) * t.itemHeight};
    if (RectVisible(dc, &row)) PaintItem(hwnd, t, dc, rows[static_cast<size_t>(i)]);  // only rows due
  }
  if (old) SelectObject(dc, old);
  EndPaint(hwnd, &ps);
}

// The parent hears of the key first, and only then are the rows and the caret read, since its
// handler may change the tree.
void KeyDown(HWND hwnd, Tree& t, UINT vk) {
  NMTVKEYDOWN key{};
  key.wVKey = static_cast<WORD>(vk);
  SendNotify(hwnd, TVN_KEYDOWN, &key.hdr);
  auto rows = VisibleRows(t);
  if (rows.empty()) return;
  auto it = std::find(rows.begin(), rows.end(), t.caret);
  // -1 when there is no caret on a visible row; up and down then go to the first row.
  int at = it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
  int last = static_cast<int>(rows.size()) - 1;
  // Clamped to the rows, so moving up from the first or paging past the last stops at the end.
  auto go = [&](int index) { Select(hwnd, t, rows[static_cast<size_t>(std::clamp(index, 0, last))], TVC_BYKEYBOARD); };
  Node* n = Find(t, t.caret);
  switch (vk) {
    case VK_UP: go(at < 0 ? 0 : at - 1); break;
    case VK_DOWN: go(at < 0 ? 0 : at + 1); break;
    case VK_HOME: go(0); break;
    case VK_END: go(last); break;
    case VK_PRIOR: go(at - PageRows(hwnd, t)); break;
    case VK_NEXT: go(at + PageRows(hwnd, t)); break;
    case VK_LEFT:
      // Left closes an open item first, and on a closed one goes to the parent. Right mirrors
      // this: it opens first, then goes to the first child.
      if (n && Expanded(*n)) Expand(hwnd, t, t.caret, TVE_COLLAPSE, true, TVC_BYKEYBOARD);
      else if (n && n->parent) Select(hwnd, t, n->parent, TVC_BYKEYBOARD);
      break;
    case VK_RIGHT:
      if (n && !Expanded(*n)) Expand(hwnd, t, t.caret, TVE_EXPAND, true, TVC_BYKEYBOARD);
      else if (n && !n->children.empty()) Select(hwnd, t, n->children.front(), TVC_BYKEYBOARD);
      break;
    case VK_RETURN: SendNotify(hwnd, NM_RETURN, &key.hdr); break;
    case VK_F2:
      if (Style(hwnd) & TVS_EDITLABELS) BeginEdit(hwnd, t, t.caret);
      break;
    default: break;
  }
}

POINT At(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

void MouseDown(HWND hwnd, Tree& t, LPARAM lParam, bool right) {
  // A click in the tree ends a running edit and keeps its text.
  if (t.edit) EndEdit(hwnd, t, false);
  if (GetFocus() != hwnd) SetFocus(hwnd);
  TVHITTESTINFO hit{At(lParam), 0, nullptr};
  Id id = HitTest(hwnd, t, &hit);
  // The right button moves no caret and starts no drag; the parent is only told.
  if (right) {
    NMHDR n{};
    SendNotify(hwnd, NM_RCLICK, &n);
    return;
  }
  if (id && (hit.flags & TVHT_ONITEMBUTTON)) {
    Expand(hwnd, t, id, TVE_TOGGLE, true, TVC_BYMOUSE);
    return;
  }
  if (!id || !(hit.flags & TVHT_ONITEM)) return;
  // Must be read before Select, which makes the clicked item the caret.
  t.pressedOnCaret = id == t.caret;
  Select(hwnd, t, id, TVC_BYMOUSE);
  t.pressed = id;
  t.pressedAt = hit.pt;
  // Keeps the moves coming when the pointer leaves the window, so a drag can begin at the edge.
  SetCapture(hwnd);
}

void MouseMove(HWND hwnd, Tree& t, WPARAM keys, LPARAM lParam) {
  if (!t.pressed || !(keys & MK_LBUTTON)) return;
  POINT p = At(lParam);
  // Small movements still count as a click. With a system drag width of 4, a move of 4 pixels does
  // nothing and one of 5 begins the drag.
  if (std::abs(p.x - t.pressedAt.x) <= GetSystemMetrics(SM_CXDRAG) &&
      std::abs(p.y - t.pressedAt.y) <= GetSystemMetrics(SM_CYDRAG)) {
    return;
  }
  Id id = t.pressed;
  // Cleared so that the coming release is not taken for a second click that starts a label edit.
  t.pressed = 0;
  t.pressedOnCaret = false;
  ReleaseCapture();
  // The drag is reported from where the button went down, not from where the pointer is now. The
  // item may have been deleted since, hence the Find.
  if (!(Style(hwnd) & TVS_DISABLEDRAGDROP) && Find(t, id)) NotifyTree(hwnd, t, TVN_BEGINDRAG, 0, 0, id, t.pressedAt);
}

void MouseUp(HWND hwnd, Tree& t) {
  // Copied first, as ReleaseCapture brings WM_CAPTURECHANGED, which clears pressed.
  Id id = t.pressed;
  bool again = t.pressedOnCaret;
  t.pressed = 0;
  t.pressedOnCaret = false;
  if (id) ReleaseCapture();
  NMHDR n{};
  SendNotify(hwnd, NM_CLICK, &n);
  // A second click on the caret's label edits it, unless a double click
  // follows within the double-click time.
  if (id && again && (Style(hwnd) & TVS_EDITLABELS)) SetTimer(hwnd, kEditTimer, GetDoubleClickTime(), nullptr);
}

LRESULT Message(HWND hwnd, Tree& t, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case TVM_INSERTITEM: return static_cast<LRESULT>(Insert(hwnd, t, reinterpret_cast<const TVINSERTSTRUCT*>(lParam)));
    case TVM_DELETEITEM: return Delete(hwnd, t, reinterpret_cast<HTREEITEM>(lParam));
    case TVM_EXPAND: return Expand(hwnd, t, IdOf(reinterpret_cast<HTREEITEM>(lParam)), static_cast<UINT>(wParam), false, TVC_UNKNOWN);
    case TVM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r) return FALSE;
      // The caller passes the item's handle in the first bytes of the rectangle that receives the
      // answer, so it must be read before the rectangle is written.
      Id id = IdOf(*reinterpret_cast<HTREEITEM*>(r));
      RECT row, label;
      if (!Find(t, id) || !Rects(hwnd, t, id, &row, &label)) return FALSE;
      *r = wParam ? label : row;
      return TRUE;
    }
    case TVM_GETCOUNT: return static_cast<LRESULT>(t.nodes.size());
    case TVM_GETINDENT: return t.indent;
    case TVM_SETINDENT:
      t.indent = std::max(static_cast<int>(wParam), 4);
      RepaintAll(hwnd);
      return 0;
    // wParam indexes the array of three lists, and TVSIL_STATE is its last index.
    case TVM_GETIMAGELIST: return wParam > TVSIL_STATE ? 0 : reinterpret_cast<LRESULT>(t.images[wParam]);
    case TVM_SETIMAGELIST: {
      if (wParam > TVSIL_STATE) return 0;
      HIMAGELIST old = t.images[wParam];
      t.images[wParam] = reinterpret_cast<HIMAGELIST>(lParam);
      // Icons of another height change the row height.
      Measure(hwnd, t);
      RepaintAll(hwnd);
      return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETNEXTITEM: return static_cast<LRESULT>(NextItem(hwnd, t, static_cast<UINT>(wParam), reinterpret_cast<HTREEITEM>(lParam)));
    case TVM_SELECTITEM: {
      Id id = IdOf(reinterpret_cast<HTREEITEM>(lParam));
      // 0 passes, as it clears the caret or the drop highlight; a handle that no longer exists
      // does not.
      if (id && !Find(t, id)) return FALSE;
      switch (wParam) {
        case TVGN_CARET: return Select(hwnd, t, id, TVC_UNKNOWN);
        case TVGN_DROPHILITE:
          Redraw(hwnd, t, t.drop);
          if (Node* o = Find(t, t.drop)) o->state &= ~TVIS_DROPHILITED;
          t.drop = id;
          if (Node* n = Find(t, id)) n->state |= TVIS_DROPHILITED;
          Redraw(hwnd, t, id);
          return TRUE;
        case TVGN_FIRSTVISIBLE: {
          EnsureVisible(hwnd, t, id);
          auto rows = VisibleRows(t);
          auto it = std::find(rows.begin(), rows.end(), id);
          // The item becomes the top row only as far as SetFirstVisible allows; near the end it
          // stays lower on the page.
          if (it != rows.end()) SetFirstVisible(hwnd, t, static_cast<int>(it - rows.begin()));
          return TRUE;
        }
        default: return FALSE;
      }
    }
    case TVM_GETITEM: return GetItem(hwnd, t, reinterpret_cast<TVITEM*>(lParam));
    case TVM_SETITEM: {
      const auto* item = reinterpret_cast<const TVITEM*>(lParam);
      Node* n = item ? Find(t, item->hItem) : nullptr;
      if (!n) return FALSE;
      PutItem(*n, *item);
      Redraw(hwnd, t, IdOf(item->hItem));
      return TRUE;
    }
    case TVM_EDITLABEL: return reinterpret_cast<LRESULT>(BeginEdit(hwnd, t, IdOf(reinterpret_cast<HTREEITEM>(lParam))));
    case TVM_GETEDITCONTROL: return reinterpret_cast<LRESULT>(t.edit);
    case TVM_ENDEDITLABELNOW:
      if (!t.edit) return FALSE;
      EndEdit(hwnd, t, wParam != 0);
      return TRUE;
    case TVM_GETVISIBLECOUNT: return PageRows(hwnd, t);
    case TVM_HITTEST: return static_cast<LRESULT>(HitTest(hwnd, t, reinterpret_cast<TVHITTESTINFO*>(lParam)));
    case TVM_CREATEDRAGIMAGE: return 0;
    case TVM_ENSUREVISIBLE: {
      Id id = IdOf(reinterpret_cast<HTREEITEM>(lParam));
      if (!Find(t, id)) return FALSE;
      EnsureVisible(hwnd, t, id);
      return TRUE;
    }
    case TVM_SORTCHILDREN:
    case TVM_SORTCHILDRENCB: {
      // lParam is the parent item in the plain message but a TVSORTCB in the callback one, where
      // parent is replaced below.
      HTREEITEM parent = reinterpret_cast<HTREEITEM>(lParam);
      PFNTVCOMPARE compare = nullptr;
      LPARAM value = 0;
      if (message == TVM_SORTCHILDRENCB) {
        const auto* cb = reinterpret_cast<const TVSORTCB*>(lParam);
        if (!cb || !cb->lpfnCompare) return FALSE;
        parent = cb->hParent;
        compare = cb->lpfnCompare;
        value = cb->lParam;
      }
      Id pid = (parent == TVI_ROOT || !parent) ? 0 : IdOf(parent);
      if (pid && !Find(t, pid)) return FALSE;
      // Sorting works on a copy, because asking for texts or calling the comparison runs the
      // caller's code, which may change the tree.
      std::vector<Id> level = Siblings(t, pid);
      std::vector<std::pair<Id, std::string>> keyed;
      // Each text is fetched once before sorting, so a callback item is not asked again at every
      // comparison.
      for (Id id : level) keyed.emplace_back(id, compare ? std::string() : ItemText(hwnd, t, id));
      if (!compare) {
        // Stable, so items with equal texts keep their order.
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return CompareNoCase(a.second, b.second) < 0; });
      } else {
        // Insertion sort by the caller's comparison: any answer is safe.
        for (size_t i = 1; i < keyed.size(); ++i) {
          for (size_t j = i; j > 0; --j) {
            Node* a = Find(t, keyed[j - 1].first);
            Node* b = Find(t, keyed[j].first);
            // Moves an item left while it compares below its neighbour: data 3, 1, 2 becomes 1, 3,
            // 2 and then 1, 2, 3. An item deleted by the callback ends the inner loop.
            if (!a || !b || compare(b->data, a->data, value) >= 0) break;
            std::swap(keyed[j - 1], keyed[j]);
          }
        }
      }
      std::vector<Id>& now = Siblings(t, pid);
      // If the number of children has changed meanwhile, the order is left as it is, so no entry
      // is lost or written past the end.
      if (now.size() != keyed.size()) return FALSE;
      for (size_t i = 0; i < keyed.size(); ++i) now[i] = keyed[i].first;
      RepaintAll(hwnd);
      return TRUE;
    }
    default: return 0;
  }
}

LRESULT Respond(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The state exists from WM_NCCREATE to WM_NCDESTROY; messages outside that span go to the
  // default procedure.
  if (message == WM_NCCREATE) Table().Create(hwnd);
  Tree* t = Table().Find(hwnd);
  if (!t) return DefWindowProc(hwnd, message, wParam, lParam);
  if (message >= TVM_INSERTITEM && message <= TVM_ENDEDITLABELNOW) return Message(hwnd, *t, message, wParam, lParam);
  switch (message) {
    case WM_CREATE: Measure(hwnd, *t); return 0;
    case WM_SETFONT:
      t->font = reinterpret_cast<HFONT>(wParam);
      Measure(hwnd, *t);
      if (LOWORD(lParam)) RepaintAll(hwnd);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(t->font);
    case WM_PAINT: Paint(hwnd, *t); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS: {
      t->focused = true;
      Redraw(hwnd, *t, t->caret);
      NMHDR n{};
      SendNotify(hwnd, NM_SETFOCUS, &n);
      return 0;
    }
    case WM_KILLFOCUS: {
      t->focused = false;
      Redraw(hwnd, *t, t->caret);
      NMHDR n{};
      SendNotify(hwnd, NM_KILLFOCUS, &n);
      return 0;
    }
    case WM_KEYDOWN: KeyDown(hwnd, *t, static_cast<UINT>(wParam)); return 0;
    case WM_LBUTTONDOWN: KillTimer(hwnd, kEditTimer); MouseDown(hwnd, *t, lParam, false); return 0;
    case WM_RBUTTONDOWN: MouseDown(hwnd, *t, lParam, true); return 0;
    case WM_MOUSEMOVE: MouseMove(hwnd, *t, wParam, lParam); return 0;
    case WM_LBUTTONUP: MouseUp(hwnd, *t); return 0;
    case WM_CAPTURECHANGED:
      // lParam is the window that gets the capture, so the press is dropped only when it goes
      // elsewhere.
      if (reinterpret_cast<HWND>(lParam) != hwnd) t->pressed = 0;
      return 0;
    case WM_LBUTTONDBLCLK: {
      // The second click of a double click calls off the label edit that the first one may have
      // scheduled.
      KillTimer(hwnd, kEditTimer);
      TVHITTESTINFO hit{At(lParam), 0, nullptr};
      Id id = HitTest(hwnd, *t, &hit);
      NMHDR n{};
      // A non-zero answer to NM_DBLCLK keeps the item as it is.
      if (!SendNotify(hwnd, NM_DBLCLK, &n) && id && (hit.flags & TVHT_ONITEM)) {
        Expand(hwnd, *t, id, TVE_TOGGLE, true, TVC_BYMOUSE);
      }
      return 0;
    }
    case WM_TIMER:
      if (wParam == kEditTimer) {
        // Window timers repeat, so this one is stopped at its first tick.
        KillTimer(hwnd, kEditTimer);
        if (t->caret) BeginEdit(hwnd, *t, t->caret);
      }
      return 0;
    case kEndEdit:
      // Only a request about the present edit counts; one posted by an edit that has since ended
      // is ignored.
      if (t->edit && reinterpret_cast<HWND>(lParam) == t->edit) EndEdit(hwnd, *t, wParam != 0);
      return 0;
    case WM_VSCROLL: {
      int rows = static_cast<int>(VisibleRows(*t).size());
      SetFirstVisible(hwnd, *t, ScrollRequest(hwnd, wParam, t->firstVisible, PageRows(hwnd, *t), rows - PageRows(hwnd, *t)));
      return 0;
    }
    case WM_MOUSEWHEEL: {
      int rows = static_cast<int>(VisibleRows(*t).size());
      if (rows <= PageRows(hwnd, *t)) break;  // nothing to scroll: the parent may
      SetFirstVisible(hwnd, *t, t->firstVisible + WheelLines(hwnd, GET_WHEEL_DELTA_WPARAM(wParam), false, PageRows(hwnd, *t)));
      return 0;
    }
    case WM_DESTROY:
      // The edit and the items go while the state still exists, so the parent gets TVN_DELETEITEM
      // for each item and can free its data.
      if (t->edit) EndEdit(hwnd, *t, true);
      t->caret = 0;
      Delete(hwnd, *t, TVI_ROOT);
      break;
    case WM_NCDESTROY:
      // t points to nothing after this, so the case returns at once without using it.
      Table().Erase(hwnd);
      return DefWindowProc(hwnd, message, wParam, lParam);
    default: break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// Adds one level and, below each item, its children, so parents come before their children.
// visible means that every ancestor is expanded, not that the row is on the screen.
void Collect(HWND hwnd, Tree& t, const std::vector<Id>& level, Id parent, int depth, bool visible,
             std::vector<TreeItemInfo>* out) {
  for (Id id : level) {
    Node* n = Find(t, id);
    if (!n) continue;
    TreeItemInfo info;
    info.item = Handle(id);
    info.parent = parent ? Handle(parent) : nullptr;
    info.depth = depth;
    info.text = ItemText(hwnd, t, id);
    // ItemText may ask the parent, whose handler may delete the item; such an item is left out.
    n = Find(t, id);
    if (!n) continue;
    info.data = n->data;
    info.state = n->state;
    info.visible = visible;
    info.image = n->image;
    info.selectedImage = n->selectedImage;
    out->push_back(info);
    // A copy, as the nested call may run handlers that change the real list.
    std::vector<Id> children = n->children;
    Collect(hwnd, t, children, id, depth + 1, visible && Expanded(*n), out);
  }
}

}  // namespace

namespace {

// Wraps Respond so that the scroll bar is brought up to date in one place, after any message that
// may change the rows or the position.
LRESULT CALLBACK TreeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = Respond(hwnd, message, wParam, lParam);
  if ((MayScroll(message) || (message >= TVM_INSERTITEM && message <= TVM_ENDEDITLABELNOW)) && !(GetWindowLong(hwnd, GWL_STYLE) & TVS_NOSCROLL))
    if (Tree* t = Table().Find(hwnd)) UpdateBar(hwnd, *t);
  return result;
}

}  // namespace

void RegisterTreeView() { RegisterControlClass(WC_TREEVIEW, TreeProc, COLOR_WINDOW); }

// A snapshot of all items, collapsed ones included, for code outside the control. A window that is
// not a tree view gives an empty list.
std::vector<TreeItemInfo> TreeItems(HWND tree) {
  std::vector<TreeItemInfo> out;
  Tree* t = Table().Find(tree);
  if (!t) return out;
  std::vector<Id> top = t->top;
  Collect(tree, *t, top, 0, 0, true, &out);
  return out;
}

}  // namespace platform::ctl
