// The class library's list and header objects over our controls: reflected
// notifications and owner drawing reach the list's own object, the owner's
// map hears the header, texts come out whole or bounded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/afx/Afx.h"
#include "platform/afx/AfxCommonControls.h"
#include "platform/display/HeadlessDesktop.h"

namespace {

// Records which rows it was asked to draw and which focus notices came back to it. Both requests
// go from the control to its parent window first, so entries here prove that the parent handed
// them on to the list's own object.
class ReportList : public CListCtrl {
 public:
  std::vector<UINT> drawn;
  std::vector<UINT> focusNotes;
  // Draws nothing and keeps the row number, so the vector holds the rows in the order they were
  // painted.
  void DrawItem(LPDRAWITEMSTRUCT d) override { drawn.push_back(d->itemID); }
  void OnKillFocus(NMHDR*, LRESULT* result) {
    focusNotes.push_back(NM_KILLFOCUS);
    *result = 0;
  }
  void OnSetFocus(NMHDR*, LRESULT* result) {
    focusNotes.push_back(NM_SETFOCUS);
    *result = 0;
  }
  DECLARE_MESSAGE_MAP()
};
// The reflect entries match on the notice code alone and need no control id, since the notice is
// about the very window that owns the map.
BEGIN_MESSAGE_MAP(ReportList, CListCtrl)
ON_NOTIFY_REFLECT(NM_KILLFOCUS, OnKillFocus)
ON_NOTIFY_REFLECT(NM_SETFOCUS, OnSetFocus)
END_MESSAGE_MAP()

class Owner : public CWnd {
 public:
  std::vector<int> endTracks;
  UINT measuredHeight = 19;
  void OnEndTrack(NMHDR* header, LRESULT* result) {
    // The cast holds because NMHEADER begins with an NMHDR and this handler is mapped for a header
    // code only.
    endTracks.push_back(reinterpret_cast<NMHEADER*>(header)->iItem);
    *result = 0;
  }
  DECLARE_MESSAGE_MAP()
};
// Unlike the list's map, this one selects by control id as well as by code.
BEGIN_MESSAGE_MAP(Owner, CWnd)
ON_NOTIFY(HDN_ENDTRACK, 0, OnEndTrack)
END_MESSAGE_MAP()

TEST(AfxListCtrl, ReflectsFocusAndDrawingToTheListAndHeaderNoticesToTheOwner) {
  // Declared before the windows, so it is destroyed after them; the window objects must not
  // outlive the desktop they live on.
  platform::HeadlessDesktop desktop;
  Owner owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
  SetForegroundWindow(owner);
  ReportList list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED, CRect(10, 10, 310, 210), &owner, 1014));
  EXPECT_EQ(list.InsertColumn(0, "ZEL #", LVCFMT_LEFT, 90), 0);
  EXPECT_EQ(list.InsertColumn(1, "Nick Name", LVCFMT_LEFT, 120, 1), 1);
  ASSERT_NE(list.GetHeaderCtrl(), nullptr);
  EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 2);
  std::string longText(1000, 'n');
  for (int i = 0; i < 4; ++i) {
    // The mask names text and parameter only, so the three zeros for state and image are not used.
    // The parameters run from 40 to 43, which is why row 3 later answers 43.
    EXPECT_EQ(list.InsertItem(LVIF_TEXT | LVIF_PARAM, i, ("row" + std::to_string(i)).c_str(), 0, 0, 0, 40 + i), i);
  }
  EXPECT_TRUE(list.SetItemText(2, 1, longText.c_str()));
  EXPECT_EQ(std::string(list.GetItemText(2, 1)), longText);
  char small[4];
  // Four bytes hold three characters and the terminator; the count returned leaves the terminator
  // out.
  EXPECT_EQ(list.GetItemText(2, 1, small, sizeof small), 3);
  EXPECT_STREQ(small, "nnn");
  EXPECT_EQ(list.GetItemData(3), 43u);
  // There are four rows, so index 9 is out of range and answers 0 instead of failing.
  EXPECT_EQ(list.GetItemData(9), 0u);

  list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  list.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
  std::vector<int> selected;
  // GetNextSelectedItem returns the row at pos and moves pos on; pos turns null after the last
  // selected row and ends the loop.
  for (POSITION pos = list.GetFirstSelectedItemPosition(); pos;) selected.push_back(list.GetNextSelectedItem(pos));
  EXPECT_EQ(selected, (std::vector<int>{1, 3}));

  // The selection is changed before the first pump, so each row is painted once, in its final
  // state. Pumping earlier would add further entries to drawn.
  desktop.Pump();
  EXPECT_EQ(list.drawn, (std::vector<UINT>{0, 1, 2, 3}));
  ::SetFocus(list);
  ::SetFocus(owner);
  desktop.Pump();
  EXPECT_EQ(list.focusNotes, (std::vector<UINT>{NM_SETFOCUS, NM_KILLFOCUS}));

  // Column 0 is 90 wide, so its divider lies at x = 90 in the header. Dragging it 40 to the right
  // gives the width of 130 checked below.
  POINT from{90, 5}, to{130, 5};
  ClientToScreen(list.GetHeaderCtrl()->m_hWnd, &from);
  ClientToScreen(list.GetHeaderCtrl()->m_hWnd, &to);
  desktop.Drag(from, to);
  // The owner's entry for id 0 takes the header's notices (the header has
  // no id of its own).
  EXPECT_EQ(owner.endTracks, (std::vector<int>{0}));
  EXPECT_EQ(list.GetColumnWidth(0), 130);
  owner.DestroyWindow();
  desktop.Pump();
}

}  // namespace

namespace {

// Keeps the parameter of each item whose expansion is announced, which tells the items apart
// without their handles.
class PhoneTree : public CTreeCtrl {
 public:
  std::vector<LPARAM> expanded;
  void OnItemExpanded(NMHDR* header, LRESULT* result) {
    expanded.push_back(reinterpret_cast<NMTREEVIEW*>(header)->itemNew.lParam);
    *result = 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(PhoneTree, CTreeCtrl)
ON_NOTIFY_REFLECT(TVN_ITEMEXPANDED, OnItemExpanded)
END_MESSAGE_MAP()

TEST(AfxTreeCtrl, WalksEditsAndHearsItsOwnExpansions) {
  platform::HeadlessDesktop desktop;
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
  SetForegroundWindow(owner);
  PhoneTree tree;
  // TVS_EDITLABELS is needed for the EditLabel call further down; without it the tree opens no
  // edit control.
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_EDITLABELS, CRect(0, 0, 200, 200),
                          &owner, 5));
  // The parameter 10 marks the root and 20 the folder; these values come back through GetItemData
  // and the expansion notice.
  HTREEITEM root = tree.InsertItem(TVIF_TEXT | TVIF_PARAM, "Book", 0, 0, 0, 0, 10, TVI_ROOT, TVI_LAST);
  HTREEITEM folder = tree.InsertItem(TVIF_TEXT | TVIF_PARAM, "Folder", 0, 0, 0, 0, 20, root, TVI_LAST);
  HTREEITEM entry = tree.InsertItem("Entry", folder);
  EXPECT_EQ(tree.GetRootItem(), root);
  EXPECT_EQ(tree.GetChildItem(root), folder);
  EXPECT_EQ(tree.GetParentItem(entry), folder);
  EXPECT_TRUE(tree.ItemHasChildren(folder));
  EXPECT_EQ(tree.GetItemData(folder), 20u);
  std::string longName(700, 'q');
  EXPECT_TRUE(tree.SetItemText(entry, longName.c_str()));
  EXPECT_EQ(std::string(tree.GetItemText(entry)), longName);
  EXPECT_EQ(tree.GetCount(), 3u);
  EXPECT_TRUE(tree.SelectItem(entry));  // shows it: its parents expand, unannounced
  EXPECT_EQ(tree.GetSelectedItem(), entry);
  EXPECT_TRUE(tree.GetItemState(root, TVIS_EXPANDED));
  EXPECT_TRUE(tree.expanded.empty());
  // The selected entry lies inside the collapsed branch, so the selection moves up to the root.
  // Collapsing by call is not announced either: the vector still holds nothing when the key is
  // pressed.
  tree.Expand(root, TVE_COLLAPSE);
  EXPECT_EQ(tree.GetSelectedItem(), root);
  ::SetFocus(tree);
  // With the focus on the tree and the collapsed root selected, the right arrow expands it. Being
  // a user's action it is announced, with the root's parameter 10.
  desktop.Key(VK_RIGHT);
  EXPECT_EQ(tree.expanded, (std::vector<LPARAM>{10}));
  ASSERT_NE(tree.EditLabel(folder), nullptr);
  EXPECT_EQ(tree.GetEditControl()->m_hWnd, reinterpret_cast<HWND>(tree.SendMessage(TVM_GETEDITCONTROL)));
  // TRUE cancels the edit, so the label keeps its text; either way the edit control is gone
  // afterwards.
  tree.SendMessage(TVM_ENDEDITLABELNOW, TRUE);
  EXPECT_EQ(tree.GetEditControl(), nullptr);
  EXPECT_TRUE(tree.DeleteAllItems());
  EXPECT_EQ(tree.GetCount(), 0u);
  owner.DestroyWindow();
  desktop.Pump();
}

}  // namespace

namespace {

TEST(AfxRichEditCtrl, AppendsInAFormatAndReadsRangesWhole) {
  platform::HeadlessDesktop desktop;
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
  CRichEditCtrl pane;
  ASSERT_TRUE(pane.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY, CRect(0, 0, 300, 200), &owner, 112));
  // ECOOP_OR adds these options to the ones in force, so the read-only state given at creation
  // survives, as the last check shows.
  pane.SetOptions(ECOOP_OR, ECO_AUTOVSCROLL | ECO_AUTOHSCROLL | ECO_WANTRETURN);
  CHARFORMAT blue{};
  blue.cbSize = sizeof blue;
  blue.dwMask = CFM_COLOR | CFM_BOLD;
  blue.dwEffects = CFE_BOLD;
  blue.crTextColor = RGB(0, 0, 255);
  // The selection is empty, so the format set next applies to text inserted there rather than to
  // existing text.
  pane.SetSel(-1, -1);
  pane.SetSelectionCharFormat(blue);
  // Read-only stops the user's typing, not the program's ReplaceSel. Each call leaves the
  // insertion point after its text, so the second one appends.
  pane.ReplaceSel("<Bob> ");
  pane.ReplaceSel("hi");
  CString text;
  // The first piece is six characters long, so "hi" takes positions 6 and 7. The end of 100 is cut
  // back to the text's end at 8, and the result is 2.
  EXPECT_EQ(pane.GetTextRange(6, 100, text), 2);
  EXPECT_STREQ(text, "hi");
  pane.SetSel(0, 5);
  EXPECT_STREQ(pane.GetSelText(), "<Bob>");
  CHARFORMAT got{};
  // The returned mask tells which attributes are uniform over the selection; the colour in got
  // means something only when CFM_COLOR is in it.
  EXPECT_TRUE(pane.GetSelectionCharFormat(got) & CFM_COLOR);
  EXPECT_EQ(got.crTextColor, RGB(0, 0, 255));
  EXPECT_TRUE(got.dwEffects & CFE_BOLD);
  EXPECT_TRUE(platform::ctl::RichEditState(pane).readOnly);
  owner.DestroyWindow();
  desktop.Pump();
}

}  // namespace
