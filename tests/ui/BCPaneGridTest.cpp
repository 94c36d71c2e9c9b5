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

// Each row: the layout the grid starts in, then steps ("+A" adds A, "-A"
// removes it, "=2" sets the layout) with what the window tree shows after
// each; a row splitter that is gone shows no brackets.
struct SequenceCase {
  const char* name;
  int capacity;
  int layout;
  std::vector<std::pair<std::string, std::string>> steps;
};

TEST_F(PaneGridTest, Sequences) {
  const std::vector<SequenceCase> cases = {
      {"adding A to E one by one in the grid", 6, BCPaneGrid::layoutGrid,
       {{"+A", "[A]"}, {"+B", "[A] [B]"}, {"+C", "[A] [B C]"}, {"+D", "[A D] [B C]"}, {"+E", "[A D] [B C] [E]"}}},
      {"five panes switched into the grid, then A removed: the third row goes", 6, BCPaneGrid::layoutSideBySide,
       {{"+A", "[A]"}, {"+B", "[A B]"}, {"+C", "[A B C]"}, {"+D", "[A B C D]"}, {"+E", "[A B C D E]"},
        {"=2", "[A] [B C] [D E]"}, {"-A", "[B C] [D E]"}}},
      {"the last pane removed: its only row goes, the outer splitter is empty; rows are made again", 4,
       BCPaneGrid::layoutGrid, {{"+A", "[A]"}, {"-A", ""}, {"+B", "[B]"}, {"+C", "[B] [C]"}}},
      {"leaving the grid keeps the order row by row", 6, BCPaneGrid::layoutGrid,
       {{"+A", "[A]"}, {"+B", "[A] [B]"}, {"+C", "[A] [B C]"}, {"+D", "[A D] [B C]"}, {"=1", "[A D B C]"},
        {"=0", "[A D B C]"}, {"=2", "[A D] [B C]"}, {"-D", "[A] [B C]"}, {"-B", "[A] [C]"}, {"-A", "[C]"}}},
      {"removals from the front row of three", 9, BCPaneGrid::layoutSideBySide,
       {{"+A", "[A]"}, {"+B", "[A B]"}, {"+C", "[A B C]"}, {"+D", "[A B C D]"}, {"+E", "[A B C D E]"},
        {"+F", "[A B C D E F]"}, {"+G", "[A B C D E F G]"}, {"=2", "[A] [B C D] [E F G]"}, {"-A", "[B C] [D E] [F G]"},
        {"-B", "[C] [D E] [F G]"}, {"-F", "[C D] [E G]"}, {"+H", "[C D] [E G] [H]"}}},
      {"a stacked column", 4, BCPaneGrid::layoutStacked, {{"+A", "[A]"}, {"+B", "[A B]"}, {"-A", "[B]"}}},
  };
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    MakeGrid(c.capacity, c.layout);
    for (const auto& [step, shown] : c.steps) {
      SCOPED_TRACE(step);
      std::string name = step.substr(1);
      if (step[0] == '+') Add(name);
      if (step[0] == '-') Remove(name);
      if (step[0] == '=') {
        grid_.SetLayout(std::stoi(name));
        desktop_->Pump();
      }
      EXPECT_EQ(Shown(), shown);
    }
    grid_.Destroy();
    desktop_->Pump();
  }
}

TEST_F(PaneGridTest, ARemovedRowAndPaneAreDestroyed) {
  MakeGrid(6, BCPaneGrid::layoutSideBySide);
  for (const char* name : {"A", "B", "C", "D", "E"}) Add(name);
  grid_.SetLayout(BCPaneGrid::layoutGrid);
  desktop_->Pump();
  HWND third = grid_.GetSplitter(3)->m_hWnd;
  HWND a = Named("A")->m_hWnd;
  EXPECT_TRUE(IsWindowVisible(third));
  Remove("A");
  EXPECT_FALSE(IsWindow(third));
  EXPECT_FALSE(IsWindow(a));
  EXPECT_EQ(grid_.GetSplitter(3)->GetCapacity(), 0) << "its records went with its window";
  EXPECT_EQ(RowCount(), 2);
}

TEST_F(PaneGridTest, LeavingTheGridDestroysTheRows) {
  MakeGrid(6, BCPaneGrid::layoutGrid);
  for (const char* name : {"A", "B", "C", "D"}) Add(name);
  HWND row1 = grid_.GetSplitter(1)->m_hWnd, row2 = grid_.GetSplitter(2)->m_hWnd;
  grid_.SetLayout(BCPaneGrid::layoutStacked);
  desktop_->Pump();
  EXPECT_FALSE(IsWindow(row1));
  EXPECT_FALSE(IsWindow(row2));
  EXPECT_EQ(grid_.GetSplitter(0)->GetOrientation(), 1);
  EXPECT_EQ(grid_.GetSplitter(0)->GetPaneCount(), 4);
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
