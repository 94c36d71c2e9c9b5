// The small list boxes: application rows with icons, the user pick list's
// order, letter jump and restored selection, the preset moves, and the
// history list's keys.
#include <algorithm>
#include <string>
#include <vector>

#include "OwnerDrawnHost.h"
#include "data/BCExternalApp.h"
#include "data/BCListItem.h"
#include "data/BCNumberedRecords.h"
#include "platform/gdi/WinSysColors.h"
#include "platform/menu/MenuBar.h"
#include "ui/BCListBoxes.h"

namespace {

constexpr UINT kListId = 2401;

using LogList = RecordsRightClicks<BCMessageLogListBox>;

class ListBoxes : public OwnerDrawnHost {
 protected:
  template <class List>
  void Make(List& list, DWORD style) {
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, At(10, 60, 200, 200), &host_, kListId));
    Append(list);
    list.SetItemHeight(0, 18);
  }
  std::vector<std::string> Names(CListBox& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i) names.push_back(reinterpret_cast<BCListItem*>(list.GetItemData(i))->GetName());
    return names;
  }
  std::vector<int> Selected(CListBox& list) {
    std::vector<int> rows;
    for (int i = 0; i < list.GetCount(); ++i) {
      if (list.GetSel(i) > 0) rows.push_back(i);
    }
    return rows;
  }
  std::vector<std::string> Texts(CListBox& list) {
    std::vector<std::string> texts;
    for (int i = 0; i < list.GetCount(); ++i) {
      CString t;
      list.GetText(i, t);
      texts.push_back(t.Str());
    }
    return texts;
  }
};

}  // namespace

// Each row is the name at 17 pixels in, in the selection's colours, after
// the 16 x 16 icon of a present application, centred in the row; an
// application whose programs are missing gets no icon.
TEST_F(ListBoxes, ApplicationRowsDrawNamesAndIconsOfPresentApplications) {
  CImageList images;
  MakeSolidImages(images, {RGB(0, 160, 0)});
  HICON icon = images.ExtractIcon(0);
  BCExternalApp present(10, "Board", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1);
  BCExternalApp missing(10, "Gone", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1);
  present.m_icon = icon;
  BCIconListBox list;
  Make(list, LBS_OWNERDRAWFIXED | LBS_NOTIFY);
  list.AddString(reinterpret_cast<LPCSTR>(&present));
  list.AddString(reinterpret_cast<LPCSTR>(&missing));
  list.SetCurSel(1);
  Repaint(list.m_hWnd);
  struct Row {
    std::string text;
    RECT rect;
    COLORREF color;
  };
  std::vector<Row> texts;
  std::vector<RECT> icons;
  for (const auto& e : desktop_->LastPaint(list.m_hWnd)) {
    if (e.primitive == "ExtTextOut") texts.push_back({e.text, e.rect, e.color});
    if (e.primitive == "DrawIconEx") icons.push_back(e.rect);
  }
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "Board");
  EXPECT_EQ(texts[0].color, GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(texts[1].text, "Gone");
  EXPECT_EQ(texts[1].color, GetSysColor(COLOR_HIGHLIGHTTEXT));
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].left, 0);
  EXPECT_EQ(icons[0].top, 1);  // (18 - 16) / 2
  EXPECT_EQ(icons[0].right - icons[0].left, 16);
  EXPECT_EQ(PixelOf(list.m_hWnd, 5, 9), RGB(0, 160, 0));

  EXPECT_EQ(GetSelectedItemData(&list), &missing);
  list.AddString(reinterpret_cast<LPCSTR>(&present));
  RemoveItemsByData(&list, &present);
  EXPECT_EQ(list.GetCount(), 1);
  EXPECT_EQ(reinterpret_cast<BCExternalApp*>(list.GetItemData(0)), &missing);
  list.SetCurSel(-1);
  EXPECT_EQ(GetSelectedItemData(&list), nullptr);
  list.DestroyWindow();
  DestroyIcon(icon);
}

// The users are in case-blind order of their names (ASCII letters fold).
TEST_F(ListBoxes, UserPickListSortsByNameCaseBlind) {
  BCGroupItem bob(1, "bob"), alice(2, "Alice"), carl(3, "carl"), alfred(4, "alfred"), emile(5, "\xC3\x89mile");
  BCUserPickListBox list;
  Make(list, LBS_OWNERDRAWFIXED | LBS_MULTIPLESEL | LBS_SORT | LBS_WANTKEYBOARDINPUT);
  for (BCGroupItem* item : {&bob, &alice, &carl, &emile, &alfred}) list.AddString(reinterpret_cast<LPCSTR>(item));
  EXPECT_EQ(Names(list), (std::vector<std::string>{"alfred", "Alice", "bob", "carl", "\xC3\x89mile"}));
  list.SetSel(2, TRUE);
  Repaint(list.m_hWnd);
  std::vector<std::string> drawn;
  for (const auto& e : desktop_->LastPaint(list.m_hWnd)) {
    if (e.primitive != "ExtTextOut") continue;
    drawn.push_back(e.text);
    EXPECT_EQ(e.color, GetSysColor(e.text == "bob" ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT)) << e.text;
  }
  EXPECT_EQ(drawn, Names(list));
  list.DestroyWindow();
}

// A typed letter selects the next user whose name starts with it, after the
// caret and then from the top; one that no name starts with changes nothing.
TEST_F(ListBoxes, UserPickListJumpsByFirstLetter) {
  BCGroupItem alfred(1, "alfred"), alice(2, "Alice"), bob(3, "bob"), emile(4, "\xC3\xA9mile");
  struct Case {
    const char* name;
    std::vector<int> selectedBefore;
    int caret;
    const char* typed;
    std::vector<int> selectedAfter;
  } cases[] = {
      {"nothing chosen: from the top", {}, 2, "a", {0}},
      {"after the caret", {0}, 0, "a", {1}},
      {"round to the top", {1}, 1, "A", {0}},
      {"every other selection goes", {0, 2}, 2, "b", {2}},
      {"a letter beyond ASCII", {}, 0, "\xC3\xA9", {3}},
      {"no name starts so", {1, 2}, 2, "z", {1, 2}},
      {"folding is ASCII only", {1}, 1, "\xC3\x89", {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BCUserPickListBox list;
    Make(list, LBS_OWNERDRAWFIXED | LBS_MULTIPLESEL | LBS_SORT | LBS_WANTKEYBOARDINPUT);
    for (BCGroupItem* item : {&alfred, &alice, &bob, &emile}) list.AddString(reinterpret_cast<LPCSTR>(item));
    ::SetFocus(list.m_hWnd);
    for (int row : c.selectedBefore) list.SetSel(row, TRUE);
    list.SetCaretIndex(c.caret);
    desktop_->Pump();
    desktop_->Type(c.typed);
    EXPECT_EQ(Selected(list), c.selectedAfter);
    list.DestroyWindow();
  }
}

// The remembered row is chosen again after a refill; a list that has
// become exactly that long gets its last row chosen.
TEST_F(ListBoxes, UserPickListRestoresTheSelectionAfterARefill) {
  BCGroupItem a(1, "a"), b(2, "b"), c(3, "c"), d(4, "d");
  struct Case {
    std::vector<BCGroupItem*> refill;
    std::vector<int> selected;
  } cases[] = {
      {{&a, &b, &c, &d}, {2}},
      {{&a, &b}, {1}},
      {{&a}, {}},
  };
  for (const Case& k : cases) {
    BCUserPickListBox list;
    Make(list, LBS_OWNERDRAWFIXED | LBS_MULTIPLESEL | LBS_SORT | LBS_WANTKEYBOARDINPUT);
    EXPECT_EQ(list.GetSelectedData(), nullptr);
    for (BCGroupItem* item : {&a, &b, &c, &d}) list.AddString(reinterpret_cast<LPCSTR>(item));
    list.SetCaretIndex(2);
    EXPECT_EQ(list.GetSelectedData(), &c);
    list.ResetContent();
    for (BCGroupItem* item : k.refill) list.AddString(reinterpret_cast<LPCSTR>(item));
    list.RestoreSelection();
    EXPECT_EQ(Selected(list), k.selected) << k.refill.size();
    list.DestroyWindow();
  }
}

// Rows "host - port", at most 127 bytes cut at a whole character.
TEST_F(ListBoxes, PresetRowsAreHostAndPort) {
  std::string longHost;
  for (int i = 0; i < 80; ++i) longHost += "\xC3\xA9";
  BCServerEntry one("login.example.org", 4000), two(longHost.c_str(), 5190), three(nullptr, 1);
  BCPresetListBox list;
  Make(list, LBS_NOTIFY | LBS_HASSTRINGS);
  for (BCServerEntry* e : {&one, &two, &three}) list.AddPreset(e);
  auto texts = Texts(list);
  EXPECT_EQ(texts[0], "login.example.org - 4000");
  EXPECT_EQ(texts[1], longHost.substr(0, 126)) << "127 bytes would split a character";
  EXPECT_EQ(texts[2], " - 1");
  EXPECT_EQ(reinterpret_cast<BCServerEntry*>(list.GetItemData(1)), &two);
  list.DestroyWindow();
}

// The chosen row moves with its record and stays chosen; the answer says
// whether it can move the same way again; the last row cannot go down, the
// first not up, and nothing chosen moves nothing.
TEST_F(ListBoxes, PresetMoves) {
  BCServerEntry a("a", 1), b("b", 2), c("c", 3);
  struct Case {
    const char* name;
    int chosen;
    bool down;
    int answer;
    std::vector<std::string> rows;
    int chosenAfter;
  } cases[] = {
      {"first down", 0, true, 1, {"b - 2", "a - 1", "c - 3"}, 1},
      {"middle down", 1, true, 0, {"a - 1", "c - 3", "b - 2"}, 2},
      {"last down is refused", 2, true, 0, {"a - 1", "b - 2", "c - 3"}, 2},
      {"last up", 2, false, 1, {"a - 1", "c - 3", "b - 2"}, 1},
      {"middle up", 1, false, 0, {"b - 2", "a - 1", "c - 3"}, 0},
      {"first up is refused", 0, false, 0, {"a - 1", "b - 2", "c - 3"}, 0},
      {"nothing chosen", -1, true, 0, {"a - 1", "b - 2", "c - 3"}, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    BCPresetListBox list;
    Make(list, LBS_NOTIFY | LBS_HASSTRINGS);
    for (BCServerEntry* e : {&a, &b, &c}) list.AddPreset(e);
    list.SetCurSel(k.chosen);
    EXPECT_EQ(k.down ? list.MoveSelectedDown() : list.MoveSelectedUp(), k.answer);
    EXPECT_EQ(Texts(list), k.rows);
    EXPECT_EQ(list.GetCurSel(), k.chosenAfter);
    for (int i = 0; i < list.GetCount(); ++i) {
      auto* entry = reinterpret_cast<BCServerEntry*>(list.GetItemData(i));
      EXPECT_EQ(k.rows[static_cast<size_t>(i)], std::string(entry->m_host) + " - " + std::to_string(entry->m_port));
    }
    list.DestroyWindow();
  }
}

// The history list's keys: Delete asks the window, Ctrl+A selects every
// row, and no key moves the caret or changes the selection otherwise;
// Shift+F10 is a right click at the pointer.
TEST_F(ListBoxes, HistoryListKeys) {
  struct Case {
    const char* name;
    UINT vk;
    std::vector<UINT> modifiers;
    int deleteAsks;
    std::vector<int> selected;
  } cases[] = {
      {"Delete", VK_DELETE, {}, 1, {1}},
      {"Ctrl+A", 'A', {VK_CONTROL}, 0, {0, 1, 2, 3}},
      {"A alone", 'A', {}, 0, {1}},
      {"Down", VK_DOWN, {}, 0, {1}},
      {"End", VK_END, {}, 0, {1}},
      {"Space", VK_SPACE, {}, 0, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogList list;
    Make(list, LBS_NOTIFY | LBS_HASSTRINGS | LBS_EXTENDEDSEL | LBS_WANTKEYBOARDINPUT);
    for (const char* t : {"one", "two", "three", "four"}) list.AddString(t);
    ::SetFocus(list.m_hWnd);
    list.SetSel(1, TRUE);
    list.SetCaretIndex(1);
    host_.posted.clear();
    desktop_->Key(c.vk, c.modifiers);
    EXPECT_EQ(std::count(host_.posted.begin(), host_.posted.end(), WM_LOG_DELETE_KEY), c.deleteAsks);
    EXPECT_EQ(Selected(list), c.selected);
    EXPECT_EQ(list.GetCaretIndex(), 1);
    list.DestroyWindow();
    desktop_->Advance(100);
  }
  LogList list;
  Make(list, LBS_NOTIFY | LBS_HASSTRINGS | LBS_EXTENDEDSEL | LBS_WANTKEYBOARDINPUT);
  ::SetFocus(list.m_hWnd);
  desktop_->Move(Screen(list.m_hWnd, 12, 34));
  desktop_->Key(VK_F10, {VK_SHIFT});
  ASSERT_EQ(list.rightClicks.size(), 1u);
  EXPECT_EQ(list.rightClicks[0], static_cast<WPARAM>(MK_SHIFT));
  list.DestroyWindow();
}

TEST_F(ListBoxes, CheckListValuesStartAtZero) {
  BCCheckListBox list;
  EXPECT_EQ(list.m_value1, 0);
  EXPECT_EQ(list.m_value2, 0);
}
