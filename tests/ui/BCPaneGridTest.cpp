// The pane grid on the headless desktop: rows kept balanced as panes come
// and go, switching between the grid and one row or column, and the outer
// splitter telling its own panes from the panes of its rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SplitterFixture.h"
#include "ui/BCPaneGrid.h"

namespace {

class PaneGridTest : public SplitterFixture {
 protected:
  void SetUp() override {
    SplitterFixture::SetUp();
    MakeHost(604, 604);
  }
  void TearDown() override {
    grid_.Destroy();
    SplitterFixture::TearDown();
  }
  void MakeGrid(int capacity, int layout) {
    ASSERT_TRUE(grid_.Create(&host_, capacity));
    EXPECT_FALSE(grid_.GetSplitter(0)->IsWindowVisible()) << "the caller shows it";
    grid_.GetSplitter(0)->ShowWindow(SW_SHOW);
    grid_.SetLayout(layout);
  }
  CountingPane* Add(const std::string& name) {
    CountingPane* pane = MakePane(name);
    grid_.AddPane(pane);
    desktop_->Pump();
    return pane;
  }
  CountingPane* Named(const std::string& name) {
    for (auto& p : panes_) {
      CString text;
      if (p->m_hWnd) p->GetWindowText(text);
      if (p->m_hWnd && std::string(text) == name) return p.get();
    }
    return nullptr;
  }
  void Remove(const std::string& name) {
    grid_.RemovePane(Named(name));
    desktop_->Pump();
  }
  // The children of a window in the order of their ids, which must also be
  // their order on the screen along the splitter's axis.
  static std::vector<HWND> Panes(HWND splitter, bool stacked) {
    std::vector<HWND> kids = platform::ChildrenInZOrder(splitter);
    std::sort(kids.begin(), kids.end(), [](HWND a, HWND b) { return GetDlgCtrlID(a) < GetDlgCtrlID(b); });
    for (size_t i = 0; i < kids.size(); ++i) {
      EXPECT_EQ(GetDlgCtrlID(kids[i]), static_cast<int>(kFirstPaneId + i)) << "numbered without holes";
      if (i == 0) continue;
      RECT before, after;
      GetWindowRect(kids[i - 1], &before);
      GetWindowRect(kids[i], &after);
      EXPECT_LT(stacked ? before.top : before.left, stacked ? after.top : after.left) << "laid out in id order";
    }
    return kids;
  }
  static std::string Names(const std::vector<HWND>& windows) {
    std::string out;
    for (HWND w : windows) {
      char text[32] = "";
      GetWindowText(w, text, sizeof text);
      out += (out.empty() ? "" : " ") + std::string(text);
    }
    return "[" + out + "]";
  }
  // The grid as the window tree holds it: "[A D] [B C]" for rows, "[A B C]"
  // for one row or column.
  std::string Shown() const {
    HWND outer = grid_.GetSplitter(0)->m_hWnd;
    if (grid_.GetLayout() != BCPaneGrid::layoutGrid) return Names(Panes(outer, grid_.GetLayout() == 1));
    std::string out;
    for (HWND row : Panes(outer, true)) out += (out.empty() ? "" : " ") + Names(Panes(row, false));
    return out;
  }
  int RowCount() const { return static_cast<int>(platform::ChildrenInZOrder(grid_.GetSplitter(0)->m_hWnd).size()); }

  BCPaneGrid grid_;
};

TEST_F(PaneGridTest, AddingOneByOneInTheGrid) {
  MakeGrid(6, BCPaneGrid::layoutGrid);
  EXPECT_EQ(grid_.GetSplitter(0)->GetOrientation(), 1);
  const std::vector<std::pair<std::string, std::string>> steps = {
      {"A", "[A]"}, {"B", "[A] [B]"}, {"C", "[A] [B C]"}, {"D", "[A D] [B C]"}, {"E", "[A D] [B C] [E]"}};
  for (const auto& [name, shown] : steps) {
    SCOPED_TRACE(name);
    Add(name);
    EXPECT_EQ(Shown(), shown);
  }
  EXPECT_EQ(grid_.GetPaneCount(), 5);
}

TEST_F(PaneGridTest, FivePanesSwitchedIntoTheGridThenOneRemoved) {
  MakeGrid(6, BCPaneGrid::layoutSideBySide);
  for (const char* name : {"A", "B", "C", "D", "E"}) Add(name);
  EXPECT_EQ(Shown(), "[A B C D E]");
  grid_.SetLayout(BCPaneGrid::layoutGrid);
  desktop_->Pump();
  EXPECT_EQ(Shown(), "[A] [B C] [D E]");
  HWND third = grid_.GetSplitter(3)->m_hWnd;
  HWND a = Named("A")->m_hWnd;
  EXPECT_TRUE(IsWindowVisible(third));
  Remove("A");
  EXPECT_EQ(Shown(), "[B C] [D E]");
  EXPECT_FALSE(IsWindow(third)) << "the third row is destroyed";
  EXPECT_FALSE(IsWindow(a)) << "the removed pane is destroyed";
  EXPECT_EQ(grid_.GetSplitter(3)->GetCapacity(), 0);
}

TEST_F(PaneGridTest, RemovingTheLastPaneLeavesTheOuterSplitterEmpty) {
  MakeGrid(4, BCPaneGrid::layoutGrid);
  Add("A");
  HWND row = grid_.GetSplitter(1)->m_hWnd;
  Remove("A");
  EXPECT_FALSE(IsWindow(row));
  EXPECT_EQ(RowCount(), 0);
  EXPECT_EQ(grid_.GetSplitter(0)->GetPaneCount(), 0);
  EXPECT_EQ(grid_.GetPaneCount(), 0);
  // The row is made again on the same object.
  Add("B");
  Add("C");
  EXPECT_EQ(Shown(), "[B] [C]");
  EXPECT_EQ(grid_.GetSplitter(1)->GetCapacity(), 4);
}

TEST_F(PaneGridTest, LeavingTheGridKeepsTheOrderRowByRow) {
  MakeGrid(6, BCPaneGrid::layoutGrid);
  for (const char* name : {"A", "B", "C", "D"}) Add(name);
  ASSERT_EQ(Shown(), "[A D] [B C]");
  HWND row1 = grid_.GetSplitter(1)->m_hWnd, row2 = grid_.GetSplitter(2)->m_hWnd;
  grid_.SetLayout(BCPaneGrid::layoutStacked);
  desktop_->Pump();
  EXPECT_EQ(Shown(), "[A D B C]");
  EXPECT_FALSE(IsWindow(row1));
  EXPECT_FALSE(IsWindow(row2));
  grid_.SetLayout(BCPaneGrid::layoutSideBySide);
  desktop_->Pump();
  EXPECT_EQ(Shown(), "[A D B C]");
  grid_.SetLayout(BCPaneGrid::layoutGrid);
  desktop_->Pump();
  EXPECT_EQ(Shown(), "[A D] [B C]");
}

TEST_F(PaneGridTest, RecalcLayoutGivesEqualWidthsAndHeights) {
  MakeGrid(6, BCPaneGrid::layoutGrid);
  for (const char* name : {"A", "B", "C", "D", "E"}) Add(name);
  grid_.GetSplitter(1)->SetPaneSize(0, 40, 0);
  grid_.RecalcLayout();
  desktop_->Pump();
  auto width = [](HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    return r.right - r.left;
  };
  auto height = [](HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    return r.bottom - r.top;
  };
  EXPECT_LE(std::abs(width(Named("A")->m_hWnd) - width(Named("D")->m_hWnd)), 1);
  EXPECT_LE(std::abs(width(Named("B")->m_hWnd) - width(Named("C")->m_hWnd)), 1);
  std::vector<HWND> rows = Panes(grid_.GetSplitter(0)->m_hWnd, true);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_LE(std::abs(height(rows[0]) - height(rows[2])), 1);
  EXPECT_LE(std::abs(height(rows[1]) - height(rows[2])), 1);
}

// After every removal the rows below the first hold P' panes each and the
// first the rest, in the order the panes had; after every addition there
// are R rows of at most P panes.
TEST_F(PaneGridTest, ALongerRunOfAddsAndRemoves) {
  MakeGrid(9, BCPaneGrid::layoutGrid);
  std::vector<std::string> order;  // the panes in reading order, as last checked
  auto check = [&](bool removal) {
    int n = grid_.GetPaneCount();
    int rows = BCPaneGrid::Rows(n), perRow = BCPaneGrid::PerRow(n);
    std::vector<HWND> rowWindows = Panes(grid_.GetSplitter(0)->m_hWnd, true);
    ASSERT_EQ(static_cast<int>(rowWindows.size()), rows) << Shown();
    std::vector<std::string> now;
    int total = 0;
    for (int k = 0; k < rows; ++k) {
      std::vector<HWND> leaves = Panes(rowWindows[static_cast<size_t>(k)], false);
      int count = static_cast<int>(leaves.size());
      EXPECT_LE(count, perRow) << Shown();
      EXPECT_GE(count, 1) << Shown();
      if (removal && k > 0) {
        EXPECT_EQ(count, perRow) << Shown();
      }
      total += count;
      for (HWND leaf : leaves) {
        char text[32] = "";
        GetWindowText(leaf, text, sizeof text);
        now.push_back(text);
      }
    }
    EXPECT_EQ(total, n);
    if (removal) {
      std::vector<std::string> kept;
      for (const std::string& name : order)
        if (std::find(now.begin(), now.end(), name) != now.end()) kept.push_back(name);
      EXPECT_EQ(now, kept) << "a removal keeps the order of the others";
    }
    order = now;
  };
  int next = 0;
  auto add = [&] {
    Add("P" + std::to_string(next++));
    check(false);
  };
  auto remove = [&](size_t at) {
    Remove(order[at % order.size()]);
    check(true);
  };
  for (int i = 0; i < 9; ++i) add();
  for (size_t at : {4u, 0u, 6u, 2u, 1u}) remove(at);
  for (int i = 0; i < 4; ++i) add();
  grid_.SetLayout(BCPaneGrid::layoutSideBySide);
  grid_.SetLayout(BCPaneGrid::layoutGrid);
  desktop_->Pump();
  check(false);
  for (size_t at : {8u, 3u, 3u, 0u, 5u, 1u, 0u, 1u}) remove(at);
  ASSERT_EQ(grid_.GetPaneCount(), 0);
  EXPECT_EQ(RowCount(), 0);
  for (int i = 0; i < 6; ++i) add();
  for (size_t at : {5u, 0u, 2u}) remove(at);
}

// A leaf pane carries the id 0xE900 + j of its place in its row, the same
// id as the outer splitter's own pane j: the outer splitter must not take
// the leaf for its pane.
TEST_F(PaneGridTest, TheOuterSplitterTakesNoLeafForItsActivePane) {
  MakeGrid(6, BCPaneGrid::layoutGrid);
  for (const char* name : {"A", "B", "C", "D"}) Add(name);
  ASSERT_EQ(Shown(), "[A D] [B C]");
  CountingPane* d = Named("D");
  desktop_->Click(Screen(d->m_hWnd, 5, 5));
  ASSERT_EQ(GetFocus(), d->m_hWnd);
  int index = 7;
  EXPECT_EQ(grid_.GetSplitter(0)->GetActivePane(&index), nullptr);
  EXPECT_EQ(index, -1);
  EXPECT_FALSE(grid_.GetSplitter(0)->CanActivateNext());
  EXPECT_EQ(grid_.GetSplitter(1)->GetActivePane(&index), d);
  EXPECT_EQ(index, 1);
}

TEST_F(PaneGridTest, TheOuterSplitterDeletesNoLeafByItsWindow) {
  MakeGrid(6, BCPaneGrid::layoutGrid);
  for (const char* name : {"A", "B", "C", "D"}) Add(name);
  CountingPane* d = Named("D");
  EXPECT_FALSE(grid_.GetSplitter(0)->DeletePaneWindow(d));
  EXPECT_TRUE(IsWindow(d->m_hWnd));
  EXPECT_EQ(Shown(), "[A D] [B C]");
  EXPECT_EQ(grid_.GetSplitter(0)->GetPaneCount(), 2);
}

TEST_F(PaneGridTest, TheFocusStaysOnALeafWhenTheOuterSplitterDropsARow) {
  MakeGrid(6, BCPaneGrid::layoutSideBySide);
  for (const char* name : {"A", "B", "C", "D", "E"}) Add(name);
  grid_.SetLayout(BCPaneGrid::layoutGrid);
  desktop_->Pump();
  ASSERT_EQ(Shown(), "[A] [B C] [D E]");
  CountingPane* e = Named("E");
  desktop_->Click(Screen(e->m_hWnd, 5, 5));
  ASSERT_EQ(GetFocus(), e->m_hWnd);
  // E moves into row 2 as its pane 2 (id 0xE902) before the outer
  // splitter deletes its pane 2, the third row.
  Remove("B");
  EXPECT_EQ(Shown(), "[A C] [D E]");
  EXPECT_EQ(GetFocus(), e->m_hWnd);
}

TEST_F(PaneGridTest, DestroyTakesEveryWindow) {
  MakeGrid(6, BCPaneGrid::layoutGrid);
  for (const char* name : {"A", "B", "C"}) Add(name);
  HWND outer = grid_.GetSplitter(0)->m_hWnd, row = grid_.GetSplitter(2)->m_hWnd, c = Named("C")->m_hWnd;
  grid_.Destroy();
  EXPECT_EQ(grid_.GetLayout(), BCPaneGrid::layoutNone);
  EXPECT_EQ(grid_.GetPaneCount(), 0);
  EXPECT_EQ(grid_.GetSplitter(0), nullptr);
  EXPECT_FALSE(IsWindow(outer));
  EXPECT_FALSE(IsWindow(row));
  EXPECT_FALSE(IsWindow(c));
}

TEST(PaneGridRows, RowsAndPanesPerRow) {
  const int rows[] = {0, 1, 2, 2, 2, 3, 3, 3, 3, 3, 4};
  const int perRow[] = {0, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
  for (int k = 0; k <= 10; ++k) {
    EXPECT_EQ(BCPaneGrid::Rows(k), rows[k]) << k;
    EXPECT_EQ(BCPaneGrid::PerRow(k), perRow[k]) << k;
  }
}

}  // namespace
