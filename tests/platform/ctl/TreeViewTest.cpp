/*
 * Drives the tree-view control with window messages and simulated mouse, keyboard and clock, then
 * checks both its state and what its parent window was told. Trees made by the fixture send their
 * notifications to ParentProc, which logs them in the Parent object reached through g_parent and
 * returns the answer a test has set. Most tests build the same six-item tree, clear the log just
 * before the action of interest, and compare the log, the caret and the list of shown items
 * afterwards. Steps within a test often build on one another, so their order matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/ctl/WinControls.h"
#include "platform/ctl/WinTreeView.h"
#include "platform/wm/WinPaint.h"
#include "ControlFixture.h"

namespace {

// The parent of the trees: notes every notification with the items it
// names, answers callback texts with "cb<data>", and lets tests answer.
struct Parent {
  // Codes in order of arrival. TVN_GETDISPINFO is left out, so reading callback texts does not
  // disturb an expected sequence.
  std::vector<UINT> codes;
  // Filled only for the codes that carry an NMTREEVIEW, so its indexes do not match those of
  // codes: a click on a button logs four codes but two entries here.
  std::vector<NMTREEVIEW> trees;
  std::vector<std::string> endTexts;  // TVN_ENDLABELEDIT texts ("<null>" when cancelled)
  // Gives the return value for a logged notification. When unset the answer is 0, which lets
  // selections, expansions and edits begin but refuses the text of a finished edit.
  std::function<LRESULT(UINT code)> answer;
  // When set, replaces the "cb<data>" answer altogether and may fill the buffer as it likes.
  std::function<void(NMTVDISPINFO&)> dispInfo;
};
// A plain window procedure has no link to the fixture, so it finds the log here. It is
// dereferenced unchecked on WM_NOTIFY and must be set for as long as a tree can notify.
Parent* g_parent = nullptr;

LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_NOTIFY) return DefWindowProc(hwnd, message, wParam, lParam);
  Parent& p = *g_parent;
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (header->code == TVN_GETDISPINFO) {
    auto& info = *reinterpret_cast<NMTVDISPINFO*>(lParam);
    if (p.dispInfo) {
      p.dispInfo(info);
    } else if (info.item.mask & TVIF_TEXT) {
      std::string s = "cb" + std::to_string(info.item.lParam);
      std::strncpy(info.item.pszText, s.c_str(), static_cast<size_t>(info.item.cchTextMax));
    }
    return 0;
  }
  p.codes.push_back(header->code);
  switch (header->code) {
    case TVN_SELCHANGING:
    case TVN_SELCHANGED:
    case TVN_ITEMEXPANDING:
    case TVN_ITEMEXPANDED:
    case TVN_BEGINDRAG:
    // The structure belongs to the sender and is good only during the message, hence the copy. The
    // copy is shallow: handles, lParam and action may be read later, text pointers may not.
    case TVN_DELETEITEM: p.trees.push_back(*reinterpret_cast<NMTREEVIEW*>(lParam)); break;
    case TVN_ENDLABELEDIT: {
      // This code comes with an NMTVDISPINFO, not an NMTREEVIEW, so it has a log of its own; the
      // text is copied while the pointer is still valid.
      auto& info = *reinterpret_cast<NMTVDISPINFO*>(lParam);
      p.endTexts.push_back(info.item.pszText ? info.item.pszText : "<null>");
      break;
    }
    default: break;
  }
  // The answer is asked for after logging, so a notification that a test refuses still shows up in
  // codes.
  return p.answer ? p.answer(header->code) : 0;
}

class TreeViews : public ControlFixture {
 protected:
  void SetUp() override {
    // Set before the parent window exists, so that no notification can meet a null pointer.
    g_parent = &parent_;
    Start("TreeViewTestParent", ParentProc);
  }
  void TearDown() override {
    // The base class goes first: a notification sent while its windows are torn down still needs
    // g_parent.
    ControlFixture::TearDown();
    g_parent = nullptr;
  }
  HWND Tree(DWORD style = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS) {
    // For a child window the menu argument is the control id. Each tree gets 100, so two trees in
    // one test are told apart by their window handle only.
    return CreateWindowEx(0, WC_TREEVIEW, "", WS_CHILD | WS_VISIBLE | WS_BORDER | style, 10, 10, 250, 300, top_,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(100)), nullptr, nullptr);
  }
  HTREEITEM Add(HWND tree, HTREEITEM parent, const char* text, LPARAM data = 0, HTREEITEM after = TVI_LAST) {
    // Returns null when the tree refuses the insertion, which the tests of bad handles rely on.
    TVINSERTSTRUCT in{};
    in.hParent = parent;
    in.hInsertAfter = after;
    in.item.mask = TVIF_TEXT | TVIF_PARAM;
    in.item.pszText = const_cast<LPSTR>(text);
    in.item.lParam = data;
    return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&in)));
  }
  HTREEITEM Next(HWND tree, UINT code, HTREEITEM item) {
    return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
  }
  HTREEITEM Caret(HWND tree) { return Next(tree, TVGN_CARET, nullptr); }
  std::string Text(HWND tree, HTREEITEM item) {
    for (const auto& i : platform::ctl::TreeItems(tree)) {
      if (i.item == item) return i.text;
    }
    return "<none>";
  }
  // One dot per level, so Book at depth 0 gives "Book" and Ann at depth 2 gives "..Ann". Items
  // under a collapsed ancestor are left out.
  std::vector<std::string> Shown(HWND tree) {
    std::vector<std::string> out;
    for (const auto& i : platform::ctl::TreeItems(tree)) {
      if (i.visible) out.push_back(std::string(static_cast<size_t>(i.depth), '.') + i.text);
    }
    return out;
  }
  // A point on an item's label, or on its button (left of the label).
  POINT Label(HWND tree, HTREEITEM item) {
    RECT r{};
    // TVM_GETITEMRECT reads the item handle from the first bytes of the RECT and then overwrites
    // them with the result. TRUE in wParam asks for the label's rectangle instead of the whole
    // row.
    std::memcpy(&r, &item, sizeof item);
    EXPECT_TRUE(SendMessage(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)));
    // Four pixels inside the left edge at mid-height: a label with left 40, top 16 and bottom 32
    // gives client point (44, 24), which is then turned into screen coordinates.
    return Screen(tree, r.left + 4, (r.top + r.bottom) / 2);
  }
  POINT Button(HWND tree, HTREEITEM item) {
    RECT r{};
    std::memcpy(&r, &item, sizeof item);
    EXPECT_TRUE(SendMessage(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)));
    // The button has no rectangle of its own to ask for, so the point is taken 10 pixels left of
    // the label.
    return Screen(tree, r.left - 10, (r.top + r.bottom) / 2);
  }
  // Empties the logs only; answer and dispInfo stay in force until a test replaces them.
  void Clear() {
    parent_.codes.clear();
    parent_.trees.clear();
    parent_.endTexts.clear();
  }
  // Book > Friends > (Ann, Bob); Book > Work > Cid
  void Build(HWND tree) {
    // Each item has its own data value, 1 to 6, so a notification's lParam tells which item it is
    // about.
    book_ = Add(tree, TVI_ROOT, "Book", 1);
    work_ = Add(tree, book_, "Work", 3);
    // Inserted after Work but placed before it by TVI_FIRST, so the finished order proves that the
    // insertion position was honoured.
    friends_ = Add(tree, book_, "Friends", 2, TVI_FIRST);
    bob_ = Add(tree, friends_, "Bob", 5);
    // TVI_SORT places Ann by text, ahead of Bob who was there first.
    ann_ = Add(tree, friends_, "Ann", 4, TVI_SORT);
    cid_ = Add(tree, work_, "Cid", 6);
  }

  Parent parent_;
  HTREEITEM book_{}, friends_{}, work_{}, ann_{}, bob_{}, cid_{};
};

TEST_F(TreeViews, ItemsGoWhereTheInsertionSaysAndAreWalkedByCode) {
  HWND tree = Tree();
  Build(tree);
  EXPECT_EQ(SendMessage(tree, TVM_GETCOUNT, 0, 0), 6);
  // New items start collapsed: six exist but only the root is shown.
  EXPECT_EQ(Shown(tree), (std::vector<std::string>{"Book"}));
  SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(book_));
  SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(friends_));
  EXPECT_EQ(Shown(tree), (std::vector<std::string>{"Book", ".Friends", "..Ann", "..Bob", ".Work"}));
  // Book and Friends are expanded here and Work is not. The visible successor of Bob is therefore
  // Work, one level up, and Work has none because Cid is hidden. TVGN_ROOT and TVGN_LASTVISIBLE
  // need no starting item.
  struct Case {
    UINT code;
    HTREEITEM from, want;
  } cases[] = {
      {TVGN_ROOT, nullptr, book_},         {TVGN_CHILD, book_, friends_},     {TVGN_NEXT, friends_, work_},
      {TVGN_NEXT, work_, nullptr},         {TVGN_PREVIOUS, work_, friends_},  {TVGN_PARENT, ann_, friends_},
      {TVGN_PARENT, book_, nullptr},       {TVGN_NEXTVISIBLE, bob_, work_},   {TVGN_NEXTVISIBLE, work_, nullptr},
      {TVGN_PREVIOUSVISIBLE, work_, bob_}, {TVGN_CHILD, TVI_ROOT, book_},     {TVGN_LASTVISIBLE, nullptr, work_},
      {TVGN_NEXTVISIBLE, cid_, nullptr},  // hidden under a collapsed item
  };
  for (const Case& c : cases) EXPECT_EQ(Next(tree, c.code, c.from), c.want) << c.code;
  // TVM_EXPAND tells the parent nothing.
  EXPECT_TRUE(parent_.codes.empty());
}

// Filling a tree item by item asks the window manager for one repaint,
// not one per item: each insertion after the first finds the whole tree
// due already. Once painted, one more item asks again.
TEST_F(TreeViews, FillingATreeAsksForOneRepaintUntilItPaints) {
  HWND tree = Tree();
  // Paints the new window first, so the count starts with nothing due.
  desktop_->Pump();
  // A running total, so only differences between two readings mean anything.
  const long long before = platform::InvalidationsWalked();
  HTREEITEM root = Add(tree, TVI_ROOT, "Book");
  // With the root this makes 1 + 20 * (1 + 10) = 221 insertions, and the expansion below falls in
  // the same unpainted stretch; together they may cost one invalidation.
  for (int folder = 0; folder < 20; ++folder) {
    HTREEITEM item = Add(tree, root, ("Folder " + std::to_string(folder)).c_str());
    for (int entry = 0; entry < 10; ++entry) Add(tree, item, ("Entry " + std::to_string(entry)).c_str());
  }
  SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
  EXPECT_EQ(platform::InvalidationsWalked() - before, 1);
  desktop_->Pump();
  EXPECT_FALSE(platform::PaintPending());
  const long long painted = platform::InvalidationsWalked();
  Add(tree, root, "Folder 20");
  EXPECT_EQ(platform::InvalidationsWalked() - painted, 1);
  EXPECT_TRUE(platform::PaintPending());
}

TEST_F(TreeViews, StaleAndForeignHandlesFindNothing) {
  HWND tree = Tree();
  Build(tree);
  HTREEITEM gone = bob_;
  ASSERT_TRUE(SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(gone)));
  HWND other = Tree();
  HTREEITEM foreign = Add(other, TVI_ROOT, "elsewhere");
  // Three ways to be wrong: a handle whose item was deleted, a live handle of another tree, and a
  // value that no tree here handed out.
  for (HTREEITEM bad : {gone, foreign, reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(0x7FFFFFFF))}) {
    char buffer[8];
    // The fill shows that a refused TVM_GETITEM leaves the caller's buffer untouched.
    std::memset(buffer, 'x', sizeof buffer);
    TVITEM item{};
    item.mask = TVIF_TEXT | TVIF_PARAM;
    item.hItem = bad;
    item.pszText = buffer;
    item.cchTextMax = sizeof buffer;
    EXPECT_FALSE(SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_FALSE(SendMessage(tree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_FALSE(SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(bad)));
    EXPECT_FALSE(SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(bad)));
    EXPECT_FALSE(SendMessage(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(bad)));
    EXPECT_FALSE(SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(bad)));
    EXPECT_EQ(Next(tree, TVGN_NEXT, bad), nullptr);
    EXPECT_EQ(SendMessage(tree, TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(bad)), 0);
    RECT r{};
    std::memcpy(&r, &bad, sizeof bad);
    EXPECT_FALSE(SendMessage(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)));
    // A bad parent makes the insertion fail; the child is not put at the root instead.
    EXPECT_EQ(Add(tree, bad, "child"), nullptr);
  }
  EXPECT_EQ(Add(tree, book_, "after a stranger", 0, ann_), nullptr);  // ann is not a child of book
  // Six items less Bob. The refused insertions left nothing behind, and "elsewhere" counts in the
  // other tree.
  EXPECT_EQ(SendMessage(tree, TVM_GETCOUNT, 0, 0), 5);
  EXPECT_EQ(SendMessage(tree, TVM_INSERTITEM, 0, 0), 0);
}

TEST_F(TreeViews, TextCopiedOutIsCutToTheBufferAtACharacterBoundary) {
  HWND tree = Tree();
  HTREEITEM item = Add(tree, TVI_ROOT, "J\xC3\xBCrgen");
  // The size counts bytes and includes the terminator, and the second letter takes two bytes. Size
  // 3 leaves room for "J" and half a letter, so the half is dropped; size 4 holds the letter
  // whole.
  struct Case {
    int size;
    std::string want;
  } cases[] = {{1, ""}, {2, "J"}, {3, "J"}, {4, "J\xC3\xBC"}, {32, "J\xC3\xBCrgen"}};
  for (const Case& c : cases) {
    char buffer[40];
    std::memset(buffer, 'x', sizeof buffer);
    TVITEM get{};
    get.mask = TVIF_TEXT;
    get.hItem = item;
    get.pszText = buffer;
    get.cchTextMax = c.size;
    ASSERT_TRUE(SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&get)));
    EXPECT_EQ(std::string(buffer), c.want);
    // The byte just past the stated size must survive. The array is larger than the largest size,
    // so this index stays inside it.
    EXPECT_EQ(buffer[c.size], 'x');
  }
  // Callback texts are read within the bounds the parent was given.
  TVITEM set{};
  set.mask = TVIF_TEXT;
  set.hItem = item;
  // From here on the tree holds no text for the item and asks the parent by TVN_GETDISPINFO.
  set.pszText = LPSTR_TEXTCALLBACK;
  SendMessage(tree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&set));
  // Fills the whole buffer and writes no terminator, so only the size limit can end the text; the
  // result is exactly 260 characters.
  parent_.dispInfo = [](NMTVDISPINFO& i) { std::memset(i.item.pszText, 'f', static_cast<size_t>(i.item.cchTextMax)); };
  EXPECT_EQ(Text(tree, item).size(), 260u);
}

// Mouse and keys: buttons and double clicks expand (the parent asked and
// told), a collapse that hides the caret moves it to the collapsed item.
TEST_F(TreeViews, ClicksAndKeysExpandSelectAndNotify) {
  HWND tree = Tree();
  Build(tree);
  SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(book_));
  desktop_->Pump();
  Clear();
  // This first click also brings the focus, hence NM_SETFOCUS at the front; NM_CLICK arrives only
  // after the expansion is done.
  desktop_->Click(Button(tree, book_));
  EXPECT_EQ(parent_.codes, (std::vector<UINT>{NM_SETFOCUS, TVN_ITEMEXPANDING, TVN_ITEMEXPANDED, NM_CLICK}));
  ASSERT_EQ(parent_.trees.size(), 2u);
  EXPECT_EQ(parent_.trees[0].action, static_cast<UINT>(TVE_EXPAND));
  EXPECT_EQ(parent_.trees[0].itemNew.hItem, book_);
  EXPECT_EQ(parent_.trees[0].itemNew.lParam, 1);

  Clear();
  desktop_->Click(Label(tree, friends_));
  EXPECT_EQ(Caret(tree), friends_);
  ASSERT_GE(parent_.trees.size(), 2u);
  EXPECT_EQ(parent_.codes[0], TVN_SELCHANGING);
  // Entry 0 is TVN_SELCHANGING and entry 1 TVN_SELCHANGED.
  EXPECT_EQ(parent_.trees[1].action, static_cast<UINT>(TVC_BYMOUSE));
  EXPECT_EQ(parent_.trees[1].itemOld.hItem, book_);
  EXPECT_EQ(parent_.trees[1].itemNew.hItem, friends_);

  // Each step starts from the state the last one left. Right first expands Friends without moving,
  // then enters its first child; Left goes from Bob to the parent, then collapses it.
  struct Step {
    UINT key;
    HTREEITEM caret;
    std::vector<std::string> shown;
  } steps[] = {
      {VK_RIGHT, friends_, {"Book", ".Friends", "..Ann", "..Bob", ".Work"}},
      {VK_RIGHT, ann_, {"Book", ".Friends", "..Ann", "..Bob", ".Work"}},
      {VK_DOWN, bob_, {"Book", ".Friends", "..Ann", "..Bob", ".Work"}},
      {VK_DOWN, work_, {"Book", ".Friends", "..Ann", "..Bob", ".Work"}},
      {VK_UP, bob_, {"Book", ".Friends", "..Ann", "..Bob", ".Work"}},
      {VK_LEFT, friends_, {"Book", ".Friends", "..Ann", "..Bob", ".Work"}},
      {VK_LEFT, friends_, {"Book", ".Friends", ".Work"}},
      {VK_HOME, book_, {"Book", ".Friends", ".Work"}},
  };
  for (size_t s = 0; s < std::size(steps); ++s) {
    Clear();
    desktop_->Key(steps[s].key);
    ASSERT_FALSE(parent_.codes.empty());
    // The key is reported before it takes effect, so TVN_KEYDOWN leads whatever follows.
    EXPECT_EQ(parent_.codes[0], TVN_KEYDOWN) << s;
    EXPECT_EQ(Caret(tree), steps[s].caret) << "step " << s;
    EXPECT_EQ(Shown(tree), steps[s].shown) << "step " << s;
  }
  // The parent may refuse an expansion and a selection.
  parent_.answer = [](UINT code) { return LRESULT{code == TVN_ITEMEXPANDING || code == TVN_SELCHANGING}; };
  // Moves the clock on so that earlier clicks cannot pair with the ones to come.
  desktop_->Advance(1000);
  desktop_->DoubleClick(Label(tree, work_));
  EXPECT_EQ(Caret(tree), book_);
  EXPECT_EQ(Shown(tree), (std::vector<std::string>{"Book", ".Friends", ".Work"}));
  parent_.answer = nullptr;
  desktop_->Advance(1000);
  desktop_->DoubleClick(Label(tree, work_));
  EXPECT_EQ(Caret(tree), work_);
  EXPECT_EQ(Shown(tree), (std::vector<std::string>{"Book", ".Friends", ".Work", "..Cid"}));
  // Collapsing Book by message hides the caret: it moves to Book.
  SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(cid_));
  Clear();
  // The message itself reports no expansion, but the forced move of the caret does notify, so
  // exactly the two selection codes are expected.
  SendMessage(tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(book_));
  EXPECT_EQ(Caret(tree), book_);
  EXPECT_EQ(parent_.codes, (std::vector<UINT>{TVN_SELCHANGING, TVN_SELCHANGED}));
  // Focus notifications.
  Clear();
  SetFocus(top_);
  EXPECT_EQ(parent_.codes, (std::vector<UINT>{NM_KILLFOCUS}));
}

TEST_F(TreeViews, LabelsAreEditedInPlaceAndTheParentDecidesOnTheText) {
  HWND tree = Tree(TVS_HASBUTTONS | TVS_LINESATROOT | TVS_EDITLABELS);
  Build(tree);
  SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(book_));
  // Key presses go to the focused window, so the tree must have the focus for F2 to reach it.
  SetFocus(tree);
  desktop_->Pump();
  struct Case {
    std::vector<UINT> finish;  // keys after typing "Home"
    LRESULT keep;
    std::string endText, after;
  } cases[] = {
      {{VK_RETURN}, TRUE, "Home", "Home"},
      {{VK_RETURN}, FALSE, "Home", "Home"},  // refused: the text of the step before stays
      {{VK_ESCAPE}, TRUE, "<null>", "Home"},
  };
  for (const Case& c : cases) {
    // Only the end of the edit gets the case's verdict. The two codes read the answer in opposite
    // ways: nonzero accepts a finished text but forbids an edit to begin.
    parent_.answer = [&](UINT code) { return code == TVN_ENDLABELEDIT ? c.keep : 0; };
    Clear();
    desktop_->Key(VK_F2);
    ASSERT_FALSE(parent_.codes.empty());
    EXPECT_EQ(std::count(parent_.codes.begin(), parent_.codes.end(), TVN_BEGINLABELEDIT), 1);
    auto edit = reinterpret_cast<HWND>(SendMessage(tree, TVM_GETEDITCONTROL, 0, 0));
    ASSERT_TRUE(edit);
    // The edit takes the focus, so typing goes there, and "Home" replaces the old label rather
    // than adding to it.
    EXPECT_EQ(GetFocus(), edit);
    desktop_->Type("Home");
    for (UINT k : c.finish) desktop_->Key(k);
    EXPECT_EQ(SendMessage(tree, TVM_GETEDITCONTROL, 0, 0), 0);
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_EQ(parent_.endTexts, (std::vector<std::string>{c.endText}));
    EXPECT_EQ(Text(tree, book_), c.after);
    // The next round's F2 depends on the focus having come back to the tree.
    EXPECT_EQ(GetFocus(), tree);
  }
  // A refused beginning makes no edit.
  parent_.answer = [](UINT code) { return LRESULT{code == TVN_BEGINLABELEDIT}; };
  EXPECT_EQ(SendMessage(tree, TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(book_)), 0);
  parent_.answer = nullptr;
  // A second click on the caret begins an edit once the double-click time
  // has passed; leaving the edit keeps what was typed.
  desktop_->Advance(1000);
  desktop_->Click(Label(tree, book_));
  EXPECT_EQ(SendMessage(tree, TVM_GETEDITCONTROL, 0, 0), 0);
  desktop_->Advance(GetDoubleClickTime() + 10);
  auto edit = reinterpret_cast<HWND>(SendMessage(tree, TVM_GETEDITCONTROL, 0, 0));
  ASSERT_TRUE(edit);
  Clear();
  // Losing the focus ends the edit as an acceptance: the parent is given a text, not the null of a
  // cancelled edit.
  SetFocus(top_);
  desktop_->Pump();
  EXPECT_EQ(parent_.endTexts, (std::vector<std::string>{"Home"}));
  EXPECT_FALSE(IsWindow(edit));
}

TEST_F(TreeViews, DraggingAnItemBeginsADragWithIt) {
  HWND tree = Tree();
  Build(tree);
  // Work must be shown, since Label needs its rectangle on screen.
  SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(book_));
  desktop_->Pump();
  Clear();
  POINT from = Label(tree, work_);
  // Far enough from the start to be a drag and not a click; further movement must not begin a
  // second one.
  desktop_->Drag(from, POINT{from.x + 20, from.y + 40});
  EXPECT_EQ(std::count(parent_.codes.begin(), parent_.codes.end(), TVN_BEGINDRAG), 1);
  EXPECT_EQ(parent_.trees.back().itemNew.hItem, work_);
  EXPECT_EQ(parent_.trees.back().itemNew.lParam, 3);
  // The drop highlight is the caller's to move.
  EXPECT_TRUE(SendMessage(tree, TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(friends_)));
  EXPECT_EQ(Next(tree, TVGN_DROPHILITE, nullptr), friends_);
  TVHITTESTINFO hit{};
  POINT p = Label(tree, friends_);
  // Label gives screen coordinates, while TVM_HITTEST wants client ones.
  ScreenToClient(tree, &p);
  hit.pt = p;
  EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))), friends_);
  EXPECT_TRUE(hit.flags & TVHT_ONITEMLABEL);
}

TEST_F(TreeViews, DeletingTellsTheParentOfEveryItemAndMovesTheCaret) {
  HWND tree = Tree();
  Build(tree);
  SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(ann_));
  Clear();
  ASSERT_TRUE(SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(friends_)));
  EXPECT_EQ(Caret(tree), work_);  // the next sibling of the deleted item
  std::vector<LPARAM> deleted;
  for (const auto& t : parent_.trees) {
    // The log also holds the selection change, so entries are picked by code; a deletion names its
    // item in itemOld.
    if (t.hdr.code == TVN_DELETEITEM) deleted.push_back(t.itemOld.lParam);
  }
  // Children go before their parent: Ann, Bob, then Friends.
  EXPECT_EQ(deleted, (std::vector<LPARAM>{4, 5, 2}));
  Clear();
  ASSERT_TRUE(SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
  EXPECT_EQ(SendMessage(tree, TVM_GETCOUNT, 0, 0), 0);
  // Book, Work and Cid were all that remained.
  EXPECT_EQ(std::count(parent_.codes.begin(), parent_.codes.end(), TVN_DELETEITEM), 3);
  EXPECT_EQ(Caret(tree), nullptr);
}

// A negative result puts the first item ahead, so larger data comes first.
int CALLBACK ByDataDescending(LPARAM a, LPARAM b, LPARAM) { return a > b ? -1 : a < b ? 1 : 0; }
// Claims that each item precedes the other whichever way they are passed, so no valid order
// exists. The sort must still end and keep all three children; their order is not checked.
int CALLBACK Inconsistent(LPARAM, LPARAM, LPARAM) { return -1; }

TEST_F(TreeViews, ChildrenSortByTextOrByTheCallersComparison) {
  HWND tree = Tree();
  HTREEITEM root = Add(tree, TVI_ROOT, "root");
  for (auto [t, d] : std::vector<std::pair<const char*, LPARAM>>{{"pear", 2}, {"Apple", 3}, {"fig", 1}}) Add(tree, root, t, d);
  // Lists the children in the order the platform walks them, whether or not the root is expanded.
  auto children = [&] {
    std::vector<std::string> out;
    for (const auto& i : platform::ctl::TreeItems(tree)) {
      if (i.parent == root) out.push_back(i.text);
    }
    return out;
  };
  ASSERT_TRUE(SendMessage(tree, TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(root)));
  EXPECT_EQ(children(), (std::vector<std::string>{"Apple", "fig", "pear"}));
  // The data are Apple 3, pear 2 and fig 1, hence that order below.
  TVSORTCB cb{root, ByDataDescending, 0};
  ASSERT_TRUE(SendMessage(tree, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&cb)));
  EXPECT_EQ(children(), (std::vector<std::string>{"Apple", "pear", "fig"}));
  cb.lpfnCompare = Inconsistent;
  ASSERT_TRUE(SendMessage(tree, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&cb)));
  EXPECT_EQ(children().size(), 3u);
  cb.lpfnCompare = nullptr;
  EXPECT_FALSE(SendMessage(tree, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&cb)));
}

}  // namespace
