/*
 * Exercises BCWindowRegistry, a table whose entries tie a window to a kind and a key, against real
 * windows. The window procedure logs application messages in a global list, and tests pump the
 * queue through Closed() to tell operations that ask a window to close from those that only forget
 * its entry. Later tests cover lifetime: windows destroyed behind the registry's back, added
 * before they have a handle, or deleting themselves. The log and the table of dynamic kinds are
 * global, so the fixture resets both before each test.
 */
#include "data/BCWindowRegistry.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/afx/Afx.h"
#include "platform/kernel/WinClock.h"
#include "platform/kernel/WinMessages.h"

namespace {

// Filled as messages are dispatched: a sent message is logged during the send, a posted one only
// once the queue is pumped.
std::vector<std::pair<HWND, UINT>> g_received;

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages below WM_USER, such as those for creation and destruction, are left out; otherwise
  // the checks for an empty log would trip on them.
  if (message >= WM_USER) g_received.emplace_back(hwnd, message);
  return DefWindowProc(hwnd, message, wParam, lParam);
}

void RegisterTestClass() {
  // The class name can be registered only once per process, while every TestWindow constructor
  // calls this.
  static bool registered = false;
  if (registered) return;
  WNDCLASS wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = "RegistryTestWindow";
  RegisterClass(&wc);
  registered = true;
}

class TestWindow : public CWnd {
 public:
  // The handle exists as soon as the object does, so entries added for it have one from the start.
  // A null counter means deletions are not counted; any other must outlive the window.
  explicit TestWindow(int* deletions = nullptr) : m_deletions(deletions) {
    RegisterTestClass();
    m_hWnd = CreateWindowEx(0, "RegistryTestWindow", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  }
  ~TestWindow() override {
    if (m_deletions != nullptr) ++*m_deletions;
  }
  int* m_deletions;
};

class WindowRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(a_.m_hWnd, nullptr);
    // Clears what earlier tests logged. The dynamic kinds are emptied too, since the numbering
    // test expects to start from 2060.
    g_received.clear();
    while (g_DynamicWindowKinds.GetCount() > 0) g_DynamicWindowKinds.RemoveAt(0);
  }

  // The close requests that reached each window, in order.
  std::vector<HWND> Closed() {
    // Posted close requests are still queued at this point and would be missed without pumping.
    platform::PumpMessages();
    std::vector<HWND> closed;
    for (auto& [hwnd, message] : g_received)
      if (message == WM_CLOSE_DIALOG) closed.push_back(hwnd);
    // Discards every logged message, not just close requests, so the next call reports only what
    // came after this one.
    g_received.clear();
    return closed;
  }

  TestWindow a_, b_, c_;
  BCWindowRegistry registry_;
};

TEST_F(WindowRegistryTest, FindsByKindAndKey) {
  EXPECT_EQ(registry_.Add(&a_, 2000, KEY_NONE, 0), 0);
  EXPECT_EQ(registry_.Add(&b_, 2001, 7, 0), 1);
  EXPECT_EQ(registry_.Add(&c_, 2000, 8, 0), 2);
  EXPECT_EQ(registry_.FindByKind(2000), &a_);
  EXPECT_EQ(registry_.IndexOfKind(2001), 1);
  EXPECT_EQ(registry_.IndexOfKind(2002), -1);
  EXPECT_EQ(registry_.FindByKind(2002), nullptr);
  EXPECT_TRUE(registry_.HasKey(8));
  EXPECT_FALSE(registry_.HasKey(9));
  EXPECT_TRUE(registry_.Contains(2000, 8));
  // Kind 2001 and key 8 are both present but in different entries; a match needs both in one
  // entry.
  EXPECT_FALSE(registry_.Contains(2001, 8));
  EXPECT_EQ(registry_.PostTo(2000, 8, WM_USER + 1, 0, 0), 1);
  EXPECT_EQ(registry_.PostTo(2001, 8, WM_USER + 1, 0, 0), 0);
  EXPECT_TRUE(Closed().empty());
}

TEST_F(WindowRegistryTest, ActivateKindOnEmptyRegistryFindsNothing) {
  EXPECT_EQ(registry_.ActivateKind(2000), 0);
  EXPECT_EQ(registry_.ActivateEntry(2000, KEY_NONE), 0);
  registry_.Add(&a_, 2000, KEY_NONE, 0);
  EXPECT_EQ(registry_.ActivateKind(2000), 1);
}

TEST_F(WindowRegistryTest, UnregisterRemovesEveryEntryOfTheWindowSilently) {
  registry_.Add(&a_, 2000, KEY_NONE, 0);
  registry_.Add(&b_, 2001, KEY_NONE, 0);
  // The second entry for a_ sits beyond b_, so removal has to go on past the first match.
  registry_.Add(&a_, 2002, KEY_NONE, 0);
  registry_.Unregister(&a_);
  EXPECT_EQ(registry_.GetCount(), 1);
  EXPECT_EQ(registry_.FindByKind(2001), &b_);
  EXPECT_TRUE(Closed().empty());
}

TEST_F(WindowRegistryTest, CloseKindClosesOnlyTheFirstWindowOfTheKind) {
  registry_.Add(&a_, 2000, KEY_NONE, 0);
  registry_.Add(&b_, 2000, KEY_NONE, 0);
  registry_.CloseKind(2000);
  EXPECT_EQ(Closed(), std::vector<HWND>{a_.m_hWnd});
  EXPECT_EQ(registry_.FindByKind(2000), &b_);
}

TEST_F(WindowRegistryTest, DropRemovesAdjacentMatchesWithoutCloseRequests) {
  registry_.Add(&a_, 0, 5, 0);
  // Once index 0 is removed this entry slides into its place; a loop that stepped on to index 1
  // would skip it.
  registry_.Add(&b_, 0, 5, 0);
  registry_.Add(&c_, 0, 6, 0);
  registry_.Drop(0, 5);
  EXPECT_EQ(registry_.GetCount(), 1);
  EXPECT_TRUE(Closed().empty());
}

TEST_F(WindowRegistryTest, CloseOperationsAndSilentOperations) {
  struct Case {
    const char* name;
    void (*run)(BCWindowRegistry&, CWnd*, CWnd*, CWnd*);
    int closedCount;
    int left;
  };
  // Each case starts with a_ (10, 1), b_ (11, 1) and c_ (12, 2). CloseAllWithKey(1) asks a_ and b_
  // to close and leaves one entry. DropKey(1) leaves two although two entries have that key: it
  // drops a single entry.
  const Case cases[] = {
      {"CloseAllWithKey", [](BCWindowRegistry& r, CWnd*, CWnd*, CWnd*) { r.CloseAllWithKey(1); }, 2, 1},
      {"CloseAllExceptKind", [](BCWindowRegistry& r, CWnd*, CWnd*, CWnd*) { r.CloseAllExceptKind(10); }, 2, 1},
      {"CloseWindowEntry", [](BCWindowRegistry& r, CWnd* a, CWnd*, CWnd*) { r.CloseWindowEntry(a); }, 1, 2},
      {"Clear", [](BCWindowRegistry& r, CWnd*, CWnd*, CWnd*) { r.Clear(); }, 0, 0},
      {"DropKind", [](BCWindowRegistry& r, CWnd*, CWnd*, CWnd*) { r.DropKind(11); }, 0, 2},
      {"DropKey", [](BCWindowRegistry& r, CWnd*, CWnd*, CWnd*) { r.DropKey(1); }, 0, 2},
  };
  for (const Case& c : cases) {
    // A new registry for each case, but the same three windows: a close request is only logged and
    // does not destroy them.
    BCWindowRegistry registry;
    registry.Add(&a_, 10, 1, 0);
    registry.Add(&b_, 11, 1, 0);
    registry.Add(&c_, 12, 2, 0);
    c.run(registry, &a_, &b_, &c_);
    EXPECT_EQ(static_cast<int>(Closed().size()), c.closedCount) << c.name;
    EXPECT_EQ(registry.GetCount(), c.left) << c.name;
    registry.Clear();
  }
}

TEST_F(WindowRegistryTest, PostAndSendReachEveryMatchingWindow) {
  registry_.Add(&a_, 3, 1, 0);
  registry_.Add(&b_, 3, 2, 0);
  registry_.Add(&c_, 4, 1, 0);
  registry_.PostToKey(1, WM_USER + 5, 0, 0);
  EXPECT_TRUE(registry_.SendToKind(3, WM_USER + 6, 0, 0));
  EXPECT_FALSE(registry_.SendToKind(9, WM_USER + 6, 0, 0));
  EXPECT_EQ(registry_.PostToKind(4, WM_USER + 7, 0, 0), 1);
  platform::PumpMessages();
  // Key 1 belongs to a_ and c_, giving two posts; kind 3 to a_ and b_, giving two sends; kind 4 to
  // c_ alone. The send to kind 9 reaches nobody and adds nothing.
  int posts5 = 0, sends6 = 0, posts7 = 0;
  for (auto& [hwnd, message] : g_received) {
    posts5 += message == WM_USER + 5;
    sends6 += message == WM_USER + 6;
    posts7 += message == WM_USER + 7 && hwnd == c_.m_hWnd;
  }
  EXPECT_EQ(posts5, 2);
  EXPECT_EQ(sends6, 2);
  EXPECT_EQ(posts7, 1);
}

TEST_F(WindowRegistryTest, EntryStampsTimeUnlessItNeverExpires) {
  platform::UseVirtualClock(1000000);
  registry_.Add(&a_, 0, 1, 0);
  // A last argument of 1 marks an entry that never expires, and its stamp stays 0.
  registry_.Add(&b_, 0, 2, 1);
  EXPECT_NE(registry_.GetEntry(0)->m_seconds, 0);
  EXPECT_EQ(registry_.GetEntry(1)->m_seconds, 0);
  int before = registry_.GetEntry(0)->m_seconds;
  // The clock counts milliseconds and stamps count seconds, so 5000 here moves the stamp by 5.
  platform::AdvanceClock(5000);
  registry_.Restamp(0, 1);
  EXPECT_EQ(registry_.GetEntry(0)->m_seconds, before + 5);
  // The clock setting is process-wide and would otherwise carry over into later tests.
  platform::UseRealClock();
}

TEST_F(WindowRegistryTest, DestroyAllDestroysTheWindowsWithoutCloseRequestsAndDeletesNone) {
  int deletions = 0;
  {
    // These live on the stack, so a delete by the registry would destroy them twice. The count
    // must stay 0 until the block ends, then reach 2.
    TestWindow one(&deletions), two(&deletions);
    HWND first = one.m_hWnd, second = two.m_hWnd;
    registry_.Add(&one, 1, KEY_NONE, 0);
    registry_.Add(&two, 2, KEY_NONE, 0);
    // An entry without a window must not stop DestroyAll.
    registry_.Add(nullptr, 3, KEY_NONE, 0);
    DestroyWindow(second);  // gone before: its handle reaches nothing
    registry_.DestroyAll();
    EXPECT_EQ(deletions, 0) << "a window is deleted by itself, never by a table";
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(registry_.GetCount(), 0);
    EXPECT_TRUE(Closed().empty());
  }
  EXPECT_EQ(deletions, 2);
}

// A window that went without leaving the registry is reached through its old
// handle, which reaches nothing: the window object is never touched.
TEST_F(WindowRegistryTest, AWindowGoneWithoutLeavingIsNeverTouched) {
  auto* gone = new TestWindow;
  registry_.Add(gone, 1, 7, 0);
  DestroyWindow(gone->m_hWnd);
  delete gone;
  registry_.PostToAll(WM_USER + 7, 0, 0);
  registry_.SendToAll(WM_USER + 8, 0, 0);
  // The entry is still listed, so it is found and answers 1 even though its window is gone.
  EXPECT_EQ(registry_.ActivateKind(1), 1);
  registry_.CloseKind(1);
  EXPECT_EQ(registry_.GetCount(), 0);
  EXPECT_TRUE(g_received.empty());
}

// A class-library window, added to registries before it is created, as the
// launchers add theirs; it deletes itself when destroyed.
class LaterWindow : public CWnd {
 public:
  explicit LaterWindow(int* deletions) : m_deletions(deletions) {}
  ~LaterWindow() override { ++*m_deletions; }
  // Until this runs the object has no handle, and entries made for it report null.
  BOOL Make() { return CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr); }

 protected:
  // Runs at the end of window destruction, so the object must come from new and must not be
  // touched after DestroyWindow.
  void PostNcDestroy() override { delete this; }

 private:
  int* m_deletions;
};

TEST_F(WindowRegistryTest, AWindowAddedBeforeItIsCreatedTakesItsHandleAndLeavesEveryRegistryWhenDestroyed) {
  int deletions = 0;
  auto* window = new LaterWindow(&deletions);
  BCWindowRegistry other;
  registry_.Add(window, 1, KEY_NONE, 0);
  other.Add(window, 2, 7, 0);
  EXPECT_EQ(registry_.GetEntry(0)->Handle(), nullptr);
  EXPECT_EQ(registry_.FindByKind(1), window) << "not yet created, still listed";
  ASSERT_TRUE(window->Make());
  // Copied now because DestroyWindow deletes the object; afterwards only the handle value may be
  // used.
  HWND handle = window->m_hWnd;
  EXPECT_EQ(registry_.GetEntry(0)->Handle(), handle);
  EXPECT_EQ(other.GetEntry(0)->Handle(), handle);
  EXPECT_EQ(registry_.FindByHandle(handle), window);
  DestroyWindow(handle);
  EXPECT_EQ(deletions, 1);
  EXPECT_EQ(registry_.GetCount(), 0);
  EXPECT_EQ(other.GetCount(), 0);
  EXPECT_EQ(registry_.ActivateKind(1), 0);
  EXPECT_EQ(registry_.FindByKind(1), nullptr);
  EXPECT_EQ(registry_.FindByHandle(handle), nullptr);
  EXPECT_TRUE(Closed().empty());
}

TEST_F(WindowRegistryTest, AnObjectDeletedBeforeItsWindowWasMadeLeavesTheRegistry) {
  int deletions = 0;
  auto* window = new LaterWindow(&deletions);
  registry_.Add(window, 1, KEY_NONE, 0);
  // With no window made, PostNcDestroy never runs, so the test deletes the object itself and its
  // entry must go with it.
  delete window;
  EXPECT_EQ(registry_.GetCount(), 0);
  EXPECT_EQ(registry_.FindByKind(1), nullptr);
}

TEST_F(WindowRegistryTest, DestroyAllReachesAWindowAddedBeforeItWasCreated) {
  int deletions = 0;
  auto* window = new LaterWindow(&deletions);
  registry_.Add(window, 1, KEY_NONE, 0);
  ASSERT_TRUE(window->Make());
  HWND handle = window->m_hWnd;
  // Destroying the window deletes the object and takes its entry out of registries, so the table
  // can shrink while DestroyAll is working.
  registry_.DestroyAll();
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ(deletions, 1);
  EXPECT_EQ(registry_.GetCount(), 0);
}

// The datum must point to a vector of CWnd pointers; it collects the windows handed to the target.
void HandOver(CWnd* window, void* datum) { static_cast<std::vector<CWnd*>*>(datum)->push_back(window); }

TEST_F(WindowRegistryTest, MoveEntriesClosesKindsTheTargetHoldsAndReversesTheRest) {
  TestWindow history;
  BCWindowRegistry target;
  target.Add(&history, 2000, KEY_NONE, 0);
  registry_.Add(&a_, 2000, KEY_NONE, 0);
  registry_.Add(&b_, 2001, KEY_NONE, 0);
  registry_.Add(&c_, 2002, KEY_NONE, 0);
  // The target already holds kind 2000, so a_ is asked to close. The entry marked here is dropped
  // with neither a close request nor a move, and only c_ reaches the target, at index 1.
  registry_.GetEntry(1)->m_kind = WK_REMOVING;
  std::vector<CWnd*> handed;
  registry_.MoveEntriesTo(target, HandOver, &handed);
  EXPECT_EQ(registry_.GetCount(), 0);
  EXPECT_EQ(Closed(), std::vector<HWND>{a_.m_hWnd});
  EXPECT_EQ(handed, std::vector<CWnd*>{&c_});
  ASSERT_EQ(target.GetCount(), 2);
  EXPECT_EQ(target.GetEntry(1)->m_window, &c_);
  target.Clear();
}

TEST_F(WindowRegistryTest, DynamicKindsReuseTheLowestReleasedNumber) {
  EXPECT_EQ(AllocWindowKind(), 2060);
  EXPECT_EQ(AllocWindowKind(), 2061);
  EXPECT_EQ(AllocWindowKind(), 2062);
  ReleaseWindowKind(2061);
  // Releasing a number that was never handed out changes nothing: the next two are 2061, the freed
  // one, and then 2063.
  ReleaseWindowKind(3000);
  EXPECT_EQ(AllocWindowKind(), 2061);
  EXPECT_EQ(AllocWindowKind(), 2063);
}

TEST_F(WindowRegistryTest, DestroyingARegistrySendsNoCloseRequests) {
  {
    BCWindowRegistry registry;
    registry.Add(&a_, 1, KEY_NONE, 0);
  }
  EXPECT_TRUE(Closed().empty());
}

}  // namespace
