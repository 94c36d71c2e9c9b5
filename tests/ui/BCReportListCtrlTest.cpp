// The report lists: rows drawn cell by cell with texts cut to fit, the
// chosen row kept while another control has the focus, column drags
// forwarded by the owner, sorting by heading clicks, and the contacts that
// the user list owns.
#include <cstring>
#include <string>
#include <vector>

#include "OwnerDrawnHost.h"
#include "data/BCContact.h"
#include "net/BCMailHeader.h"
#include "platform/gdi/WinSysColors.h"
#include "platform/menu/MenuBar.h"
#include "ui/BCReportListCtrl.h"

namespace {

constexpr UINT kListId = 2101;

using MailList = RecordsRightClicks<BCMailHeaderList>;

int g_contactsDeleted = 0;
class CountedContact : public BCContact {
 public:
  CountedContact(DWORD number, const char* nick, BYTE authorization = AUTH_REQUIRED)
      : BCContact(KIND_FOUND, number, nick, nullptr, nullptr, nullptr, authorization) {}
  ~CountedContact() override { ++g_contactsDeleted; }
};

BCMailHeader* Header(const char* from, const char* subject, const char* date) {
  auto* h = new BCMailHeader;
  h->SetFrom(from);
  h->SetSubject(subject);
  h->SetDate(date);
  return h;
}

bool IsWholeUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

class ReportLists : public OwnerDrawnHost {
 protected:
  void SetUp() override {
    OwnerDrawnHost::SetUp();
    g_contactsDeleted = 0;
  }
  void TearDown() override {
    for (BCMailHeader* h : headers_) delete h;
    OwnerDrawnHost::TearDown();
  }
  template <class List>
  void Make(List& list, int width = 600, int height = 200) {
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDRAWFIXED,
                            At(10, 60, width, height), &host_, kListId));
    Append(list);
  }
  BCMailHeader* Keep(BCMailHeader* h) {
    headers_.push_back(h);
    return h;
  }
  // The texts drawn in the last paint, each with its cell.
  struct Cell {
    std::string text;
    RECT rect;
    COLORREF color;
  };
  std::vector<Cell> Cells(HWND list) {
    std::vector<Cell> cells;
    for (const auto& e : desktop_->LastPaint(list)) {
      if (e.primitive == "ExtTextOut") cells.push_back({e.text, e.rect, e.color});
    }
    return cells;
  }
  int TextWidth(HWND list, const std::string& text) {
    HDC dc = GetDC(list);
    auto font = reinterpret_cast<HGDIOBJ>(::SendMessage(list, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    SIZE size{};
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
    if (old) SelectObject(dc, old);
    ReleaseDC(list, dc);
    return size.cx;
  }
  std::vector<LPARAM> Order(CListCtrl& list) {
    std::vector<LPARAM> order;
    for (int i = 0; i < list.GetItemCount(); ++i) order.push_back(static_cast<LPARAM>(list.GetItemData(i)));
    return order;
  }
  POINT HeadingPoint(CListCtrl& list, int column) {
    HWND header = list.GetHeaderCtrl()->m_hWnd;
    RECT r{};
    ::SendMessage(header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&r));
    return Screen(header, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  POINT RowPoint(CListCtrl& list, int row) {
    RECT r{};
    list.GetItemRect(row, &r, LVIR_BOUNDS);
    return Screen(list.m_hWnd, r.left + 5, (r.top + r.bottom) / 2);
  }
  std::vector<BCMailHeader*> headers_;
};

}  // namespace

// Each cell's text ends in "..." when it is wider than its column and never
// reaches past the cell; one that cannot keep even a character stays as it
// was, clipped; texts are cut at whole characters and to 255 bytes.
TEST_F(ReportLists, CellTextsAreCutToFitAndNeverSpill) {
  std::string longUtf8;
  for (int i = 0; i < 150; ++i) longUtf8 += "\xC3\xA9";  // 300 bytes
  struct Case {
    const char* name;
    std::string text;
    int width;
    bool wantEllipsis;
  } cases[] = {
      {"fits", "Bob", 120, false},
      {"too wide", "A sender with a very long name indeed", 90, true},
      {"too wide, UTF-8", "\xC3\xA9\xC3\xA8\xE2\x82\xAC\xE2\x82\xAC\xF0\x9F\x98\x80\xC3\xA9\xC3\xA8\xC3\xA9\xC3\xA8", 40, true},
      {"no room for any character", "Wide text", 9, false},
      {"255-byte limit", longUtf8, 3000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MailList list;
    Make(list);
    list.AddColumn("From", LVCFMT_LEFT, c.width, -1);
    list.AddColumn("Subject", LVCFMT_LEFT, 100, 1);
    list.AddMessage(Keep(Header(c.text.c_str(), "next", "d")));
    Repaint(list.m_hWnd);
    auto cells = Cells(list.m_hWnd);
    ASSERT_GE(cells.size(), 2u);
    const Cell& first = cells[0];
    EXPECT_EQ(first.rect.right - first.rect.left, c.width);
    EXPECT_EQ(cells[1].rect.left, first.rect.right) << "the next column starts where this one ends";
    EXPECT_TRUE(IsWholeUtf8(first.text));
    bool ellipsis = first.text.size() >= 3 && first.text.compare(first.text.size() - 3, 3, "...") == 0;
    EXPECT_EQ(ellipsis, c.wantEllipsis) << first.text;
    if (c.wantEllipsis) {
      EXPECT_LE(TextWidth(list.m_hWnd, first.text), c.width - 4);
      EXPECT_EQ(c.text.compare(0, first.text.size() - 3, first.text, 0, first.text.size() - 3), 0);
    } else if (c.text.size() > kMaxCellText) {
      EXPECT_EQ(first.text.size(), 254u) << "255 bytes would split a character";
    } else {
      EXPECT_EQ(first.text, c.text);
    }
    list.DestroyWindow();
  }
}

// The icon of a row takes the first cell's start; the other cells have none
// unless the subclass names one.
TEST_F(ReportLists, RowIconsOffsetTheFirstCell) {
  CImageList images;
  ASSERT_TRUE(images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 1));
  MailList list;
  Make(list);
  list.SetImageList(&images, LVSIL_SMALL);
  list.AddColumn("From", LVCFMT_LEFT, 100, -1);
  list.AddColumn("Subject", LVCFMT_LEFT, 100, 1);
  list.AddMessage(Keep(Header("a", "b", "c")));
  Repaint(list.m_hWnd);
  auto cells = Cells(list.m_hWnd);
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[0].rect.left, 0);
  EXPECT_EQ(cells[1].rect.left, 100);
  list.DestroyWindow();
}

// After another control takes the focus the chosen row stays highlighted;
// when the list has the focus again that row is selected and focused.
TEST_F(ReportLists, TheCurrentRowIsKeptWhileUnfocused) {
  MailList list;
  Make(list);
  list.InsertColumns();
  for (const char* from : {"one", "two", "three"}) list.AddMessage(Keep(Header(from, "s", "d")));
  desktop_->Pump();
  desktop_->Click(RowPoint(list, 1));
  EXPECT_EQ(GetFocus(), list.m_hWnd);
  EXPECT_EQ(list.GetCurrentItem(), -1);

  desktop_->Click(Screen(Edit(), 3, 3));
  EXPECT_EQ(GetFocus(), Edit());
  EXPECT_EQ(list.GetCurrentItem(), 1);
  EXPECT_EQ(list.GetSelectedIndex(), 1);
  EXPECT_EQ(list.GetSelectedData(), reinterpret_cast<LPARAM>(headers_[1]));
  Repaint(list.m_hWnd);
  RECT chosen{};
  list.GetItemRect(1, &chosen, LVIR_BOUNDS);
  auto cells = Cells(list.m_hWnd);
  EXPECT_EQ(cells.size(), 9u);
  for (const Cell& c : cells) {
    bool highlighted = c.color == GetSysColor(COLOR_HIGHLIGHTTEXT);
    EXPECT_EQ(highlighted, c.rect.top >= chosen.top && c.rect.bottom <= chosen.bottom) << c.text;
  }
  // The owner moves the current row while the list is unfocused.
  list.SetCurrentItem(2);
  EXPECT_EQ(list.GetItemState(1, LVIS_SELECTED | LVIS_FOCUSED), 0u);
  EXPECT_EQ(list.GetItemState(2, LVIS_SELECTED), static_cast<UINT>(LVIS_SELECTED));
  EXPECT_EQ(list.GetSelectedIndex(), 2);

  desktop_->Key(VK_TAB, {VK_SHIFT});  // back from the edit to the list, the last tab stop
  EXPECT_EQ(GetFocus(), list.m_hWnd);
  EXPECT_EQ(list.GetCurrentItem(), -1);
  EXPECT_EQ(list.GetItemState(2, LVIS_SELECTED | LVIS_FOCUSED), static_cast<UINT>(LVIS_SELECTED | LVIS_FOCUSED));
  list.DestroyWindow();
}

// Dragging a column border repaints the rows with the new layout once the
// owner forwards the header's notification; without it the rows keep the
// widths the list remembers.
TEST_F(ReportLists, ColumnDragsRepaintOnceForwarded) {
  for (bool forwarded : {true, false}) {
    SCOPED_TRACE(forwarded ? "forwarded" : "not forwarded");
    MailList list;
    Make(list);
    list.AddColumn("From", LVCFMT_LEFT, 100, -1);
    list.AddColumn("Subject", LVCFMT_LEFT, 100, 1);
    list.AddColumn("Date", LVCFMT_LEFT, 100, 2);
    list.AddMessage(Keep(Header("from", "subject", "date")));
    host_.onNotify = [&](NMHDR* n) {
      if (forwarded && n->code == HDN_ITEMCHANGED) {
        LRESULT result = 1;
        list.OnItemNotify(n, &result);
        EXPECT_EQ(result, 0);
      }
    };
    desktop_->Pump();
    HWND header = list.GetHeaderCtrl()->m_hWnd;
    desktop_->Drag(Screen(header, 100, 5), Screen(header, 140, 5));
    desktop_->Pump();
    const int first = forwarded ? 140 : 100;
    EXPECT_EQ(list.GetRememberedWidth(0), first);
    auto cells = Cells(list.m_hWnd);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0].rect.right, first);
    EXPECT_EQ(cells[1].rect.left, first);
    EXPECT_EQ(cells[2].rect.left, first + 100);
    host_.onNotify = nullptr;
    list.DestroyWindow();
    desktop_->Advance(1000);
  }
}

// A click on a heading sorts by that column; the same click twice gives
// the same order; headers without a text sort last.
TEST_F(ReportLists, MailHeadersSortByTheClickedColumn) {
  MailList list;
  Make(list);
  list.InsertColumns();
  BCMailHeader* b = Keep(Header("bob", "zebra", "2"));
  BCMailHeader* none = Keep(Header(nullptr, "apple", "3"));
  BCMailHeader* a = Keep(Header("alice", nullptr, "1"));
  BCMailHeader* c = Keep(Header("carol", "mango", nullptr));
  for (BCMailHeader* h : {b, none, a, c}) list.AddMessage(h);
  auto L = [](BCMailHeader* h) { return reinterpret_cast<LPARAM>(h); };
  struct Case {
    int column;
    std::vector<LPARAM> want;
  } cases[] = {
      {0, {L(a), L(b), L(c), L(none)}},
      {0, {L(a), L(b), L(c), L(none)}},
      {1, {L(none), L(c), L(b), L(a)}},
      {2, {L(a), L(b), L(none), L(c)}},
  };
  desktop_->Pump();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.column);
    desktop_->Advance(1000);  // no double click
    desktop_->Click(HeadingPoint(list, k.column));
    EXPECT_EQ(Order(list), k.want);
  }
  list.DestroyWindow();
}

TEST_F(ReportLists, ContactsSortByNumberTextOrAuthorization) {
  BCContactSelectList list;
  Make(list, 640);
  list.InsertColumns();
  auto* c1 = new CountedContact(300, "bob", AUTH_ALWAYS);
  auto* c2 = new CountedContact(100, nullptr, AUTH_REQUIRED);
  auto* c3 = new CountedContact(200, "alice", AUTH_NOT_GIVEN);
  for (auto* c : {c1, c2, c3}) list.AddContact(c);
  auto L = [](BCContact* c) { return reinterpret_cast<LPARAM>(c); };
  struct Case {
    int column;
    std::vector<LPARAM> want;
  } cases[] = {
      {0, {L(c2), L(c3), L(c1)}},
      {1, {L(c3), L(c1), L(c2)}},  // the missing nick last
      {5, {L(c2), L(c1), L(c3)}},
      {0, {L(c2), L(c3), L(c1)}},
  };
  desktop_->Pump();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.column);
    desktop_->Advance(1000);
    desktop_->Click(HeadingPoint(list, k.column));
    EXPECT_EQ(Order(list), k.want);
  }
  list.DestroyWindow();
  EXPECT_EQ(g_contactsDeleted, 3) << "the list's contacts go with its window";
}

// The user list's columns, its cell texts ("N\A" for a missing text) and
// its finders.
TEST_F(ReportLists, ContactCellsAndFinders) {
  BCContactSelectList list;
  Make(list, 500);
  list.InsertColumns();
  EXPECT_EQ(list.GetColumnCount(), 6);
  const int widths[] = {80, 90, 80, 80, 80, 90};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(list.GetRememberedWidth(i), widths[i]) << i;
  auto* first = new CountedContact(4711, "nick", AUTH_ALWAYS);
  auto* second = new CountedContact(4711, nullptr);
  list.AddContact(first);
  list.AddContact(second);
  EXPECT_EQ(list.FindContact(4711), second) << "searched from the end";
  EXPECT_EQ(list.FindContact(1), nullptr);
  struct Case {
    BCContact* contact;
    int column;
    const char* want;
  } cases[] = {
      {first, 0, "4711"}, {first, 1, "nick"}, {second, 1, "N\\A"}, {first, 4, "N\\A"},
      {first, 5, "Always"}, {second, 5, "Authorize"}, {first, 6, nullptr},
  };
  for (const Case& c : cases) {
    const char* text = list.GetCellText(reinterpret_cast<LPARAM>(c.contact), c.column);
    if (c.want) {
      EXPECT_STREQ(text, c.want) << c.column;
    } else {
      EXPECT_EQ(text, nullptr);
    }
  }
  EXPECT_EQ(list.GetSelectedContact(), nullptr);
  desktop_->Pump();
  desktop_->Click(RowPoint(list, 1));
  EXPECT_EQ(list.GetSelectedContact(), second);
  list.RemoveContact(second);
  EXPECT_EQ(list.GetItemCount(), 1);
  EXPECT_EQ(g_contactsDeleted, 0) << "a removed contact is the caller's";
  delete second;
  list.DestroyWindow();
  EXPECT_EQ(g_contactsDeleted, 2);
}

// Deleting all rows deletes every row's contact (ASan sees any left over
// or any freed twice); the list is then empty and usable.
TEST_F(ReportLists, DeletingAllRowsFreesTheContacts) {
  BCContactSelectList list;
  Make(list);
  list.InsertColumns();
  for (DWORD n = 1; n <= 5; ++n) list.AddContact(new CountedContact(n, "x"));
  desktop_->Pump();
  ClearListView(&list);
  EXPECT_EQ(list.GetItemCount(), 0);
  EXPECT_EQ(g_contactsDeleted, 5);
  list.AddContact(new CountedContact(9, "y"));
  Repaint(list.m_hWnd);
  list.DestroyWindow();
  EXPECT_EQ(g_contactsDeleted, 6);
  {
    BCContactSelectList scoped;
    Make(scoped);
    scoped.AddContact(new CountedContact(10, "z"));
  }
  EXPECT_EQ(g_contactsDeleted, 7) << "an object that goes while its window is there";
}

TEST_F(ReportLists, CompareByNameFoldsAsciiAndPutsMissingNicksLast) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"bob", "Alice", 1}, {"abc", "ABC", 0}, {nullptr, "x", 1}, {"x", nullptr, -1},
      {nullptr, nullptr, 0}, {"\xC3\xA9", "\xC3\x89", 1},  // only ASCII letters fold
  };
  for (const Case& c : cases) {
    BCContact a(KIND_FOUND, 1, c.a, nullptr, nullptr, nullptr, 0);
    BCContact b(KIND_FOUND, 2, c.b, nullptr, nullptr, nullptr, 0);
    int r = CompareByName(reinterpret_cast<LPARAM>(&a), reinterpret_cast<LPARAM>(&b), 0);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << (c.a ? c.a : "null") << " / " << (c.b ? c.b : "null");
  }
}

TEST_F(ReportLists, MeasuredRowsAreAtLeast17High) {
  MEASUREITEMSTRUCT m{};
  m.itemHeight = 5;
  MeasureTextItemHeight(nullptr, &m);
  EXPECT_EQ(m.itemHeight, 5u) << "nothing is set without a window";
  MeasureTextItemHeight(&host_, &m);
  EXPECT_GE(m.itemHeight, 17u);
}

// Shift+F10 opens the context menu as a right click at the pointer would.
TEST_F(ReportLists, ShiftF10IsARightClickAtThePointer) {
  MailList list;
  Make(list);
  list.InsertColumns();
  list.AddMessage(Keep(Header("a", "b", "c")));
  desktop_->Pump();
  desktop_->Click(RowPoint(list, 0));
  ASSERT_EQ(GetFocus(), list.m_hWnd);
  desktop_->Move(Screen(list.m_hWnd, 30, 40));
  desktop_->Key(VK_F10, {VK_SHIFT});
  ASSERT_EQ(list.rightClicks.size(), 1u);
  EXPECT_EQ(list.rightClicks[0], static_cast<WPARAM>(MK_SHIFT));
  desktop_->Advance(1000);
  desktop_->Key(VK_F10);
  EXPECT_EQ(list.rightClicks.size(), 1u) << "F10 alone is not the menu key";
  list.DestroyWindow();
}
