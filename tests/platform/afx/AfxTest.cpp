/*
 * Exercises the class library from plain values up to a running application: strings, lists,
 * message maps, the thread and application loops, the command line and the locks. The window
 * classes write what their handlers receive into vectors, and the tests compare these with the
 * expected order. Tests with timers use a virtual clock, so time moves only when they advance it
 * and messages arrive when they pump. Windows that delete themselves report it through a flag
 * outside the object, because the object can't be asked afterwards.
 */
#include "platform/afx/Afx.h"
#include "platform/kernel/WinClock.h"
#include "platform/kernel/WinError.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <string>
#include <vector>

namespace {

// Strings.

struct StringCase {
  const char* name;
  const char* input;
  // The string comes in by value, so an operation that edits in place works on its own copy and
  // must return it.
  std::function<CString(CString)> op;
  const char* expected;
};

class CStringOps : public ::testing::TestWithParam<StringCase> {};

TEST_P(CStringOps, GiveTheExpectedText) {
  EXPECT_STREQ(GetParam().op(CString(GetParam().input)), GetParam().expected);
}

// Some rows pin down edge cases. A negative count gives an empty string, and counts or starts past
// the end are cut to the text. TrimRight(".;") treats its argument as a set of characters, so
// "x..;" becomes "x". Replacing "a" by "aa" doesn't search the inserted text again, so "aa" ends
// as "aaaa". MakeLower leaves the bytes of the accented capital alone.
INSTANTIATE_TEST_SUITE_P(
    Table, CStringOps,
    ::testing::Values(
        StringCase{"Left", "abcdef", [](CString s) { return s.Left(2); }, "ab"},
        StringCase{"LeftBeyond", "abc", [](CString s) { return s.Left(10); }, "abc"},
        StringCase{"LeftNegative", "abc", [](CString s) { return s.Left(-1); }, ""},
        StringCase{"Mid", "abcdef", [](CString s) { return s.Mid(2); }, "cdef"},
        StringCase{"MidCount", "abcdef", [](CString s) { return s.Mid(1, 3); }, "bcd"},
        StringCase{"MidBeyond", "abc", [](CString s) { return s.Mid(5, 2); }, ""},
        StringCase{"Right", "abcdef", [](CString s) { return s.Right(2); }, "ef"},
        StringCase{"Lower", "AbC\xC3\x89", [](CString s) { return s.MakeLower(); }, "abc\xC3\x89"},
        StringCase{"Upper", "aBc", [](CString s) { return s.MakeUpper(); }, "ABC"},
        StringCase{"TrimLeft", " \t x ", [](CString s) { return s.TrimLeft(); }, "x "},
        StringCase{"TrimRight", " x \r\n", [](CString s) { return s.TrimRight(); }, " x"},
        StringCase{"TrimRightChars", "x..;", [](CString s) { return s.TrimRight(".;"); }, "x"},
        StringCase{"ReplaceText", "a--b--c", [](CString s) { s.Replace("--", "+"); return s; }, "a+b+c"},
        StringCase{"ReplaceGrowing", "aa", [](CString s) { s.Replace("a", "aa"); return s; }, "aaaa"},
        StringCase{"Remove", "a b c", [](CString s) { s.Remove(' '); return s; }, "abc"},
        StringCase{"Insert", "ac", [](CString s) { s.Insert(1, "b"); return s; }, "abc"},
        StringCase{"Delete", "abcd", [](CString s) { s.Delete(1, 2); return s; }, "ad"},
        StringCase{"Concat", "ab", [](CString s) { return s + "c" + CString('d', 2); }, "abcdd"},
        StringCase{"Format", "", [](CString s) { s.Format("%s\\%d", "dir", 1234); return s; }, "dir\\1234"},
        StringCase{"FormatLong", "", [](CString s) { s.Format("%0300d", 7); return s.Right(3); }, "007"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CString, FindAndCompare) {
  CString s("Session Window");
  // Searches respect case: the capital S at 0 is passed over and the first small s is at 2.
  EXPECT_EQ(s.Find('s'), 2);
  EXPECT_EQ(s.Find("Window"), 8);
  // The W is at 8, so a search that starts at 9 has already missed the word.
  EXPECT_EQ(s.Find("Window", 9), -1);
  EXPECT_EQ(s.Find('x'), -1);
  EXPECT_EQ(s.ReverseFind('o'), 12);
  EXPECT_EQ(s.GetLength(), 14);
  EXPECT_TRUE(s == "Session Window");
  EXPECT_TRUE(s != "session window");
  EXPECT_EQ(s.CompareNoCase("SESSION WINDOW"), 0);
  EXPECT_TRUE(CString("a") < CString("b"));
  EXPECT_TRUE(CString().IsEmpty());
}

TEST(CString, BufferRoundTrip) {
  CString s;
  char* buf = s.GetBuffer(16);
  // GetBuffer(16) gives room for 16 characters and the closing null, hence the 17.
  std::snprintf(buf, 17, "%s", "written");
  s.ReleaseBuffer();
  EXPECT_EQ(s.GetLength(), 7);
  EXPECT_STREQ(s, "written");
  // Writing a null at index 3 would leave "wri" if the length were measured, but the explicit 2
  // passed to ReleaseBuffer decides, giving "wr".
  s.GetBuffer(0)[3] = '\0';
  s.ReleaseBuffer(2);
  EXPECT_STREQ(s, "wr");
}

TEST(CString, LoadsFromTheStringTable) {
  CString s("old");
  EXPECT_TRUE(s.LoadString(61829));
  EXPECT_STREQ(s, "160");
  // A failed load empties the string; it does not keep the "160" from the load before.
  EXPECT_FALSE(s.LoadString(65534));
  EXPECT_TRUE(s.IsEmpty());
}

// Lists.

TEST(CPtrList, WalksAndEditsByPosition) {
  int a = 1, b = 2, c = 3;
  // The list holds only the addresses, so the integers must outlive it and removing an entry does
  // not touch them.
  CPtrList list;
  list.AddTail(&b);
  list.AddHead(&a);
  list.AddTail(&c);
  std::vector<int> seen;
  // GetNext returns the entry at pos and moves pos on; after the tail pos is null, which ends the
  // loop.
  for (POSITION pos = list.GetHeadPosition(); pos;) seen.push_back(*static_cast<int*>(list.GetNext(pos)));
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  POSITION middle = list.Find(&b);
  ASSERT_NE(middle, nullptr);
  list.RemoveAt(middle);
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.RemoveHead(), &a);
  EXPECT_EQ(list.GetTail(), &c);
  // Only c is left at this point, so b goes in before it and is found at index 0.
  list.InsertBefore(list.GetHeadPosition(), &b);
  EXPECT_EQ(list.GetAt(list.FindIndex(0)), &b);
  list.RemoveAll();
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_THROW(list.RemoveHead(), std::out_of_range);
}

TEST(CStringList, KeepsCopies) {
  CStringList list;
  char text[] = "first";
  list.AddTail(text);
  // Changing the source after the call shows that the list kept its own text.
  text[0] = 'F';
  list.AddTail(CString("second"));
  EXPECT_STREQ(list.GetHead(), "first");
  EXPECT_STREQ(list.GetTail(), "second");
}

// Message maps.

constexpr UINT kRequest = WM_USER + 82;

class BaseWnd : public CWnd {
 public:
  std::vector<std::string> calls;
  // This handler returns 1 and the derived one 2, so the result of SendMessage tells which of them
  // ran.
  afx_msg LRESULT OnRequest(WPARAM code, LPARAM) {
    calls.push_back("base request " + std::to_string(code));
    return 1;
  }
  afx_msg void OnTimer(UINT_PTR id) { calls.push_back("timer " + std::to_string(id)); }
  afx_msg void OnHelp() { calls.push_back("help"); }

 protected:
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BaseWnd, CWnd)
  ON_MESSAGE(kRequest, OnRequest)
  ON_WM_TIMER()
  ON_COMMAND(32870, OnHelp)
END_MESSAGE_MAP()

class DerivedWnd : public BaseWnd {
 public:
  bool* deleted = nullptr;
  // This hides the base function and doesn't override it, as neither is virtual; the message map
  // picks the handler.
  afx_msg LRESULT OnRequest(WPARAM code, LPARAM) {
    calls.push_back("derived request " + std::to_string(code));
    // Code 16 destroys the window from inside its own handler. The write to calls after that
    // touches the object, so its deletion has to wait until the handler has returned.
    if (code == 16) {
      DestroyWindow();
      calls.push_back("after destroy");  // the object must still exist
    }
    return 2;
  }
  afx_msg void OnPick(UINT id) { calls.push_back("pick " + std::to_string(id)); }
  // The name in the create record is the title given to CreateEx. The base result is passed on
  // because -1 would stop the creation.
  afx_msg int OnCreate(LPCREATESTRUCT cs) {
    calls.push_back(std::string("create ") + cs->lpszName);
    return CWnd::OnCreate(cs);
  }
  afx_msg void OnDestroy() { calls.push_back("destroy"); }
  // The flag is set before the delete, since no member may be touched after it. The object must
  // come from new.
  void PostNcDestroy() override {
    if (deleted) *deleted = true;
    delete this;
  }

 protected:
  DECLARE_MESSAGE_MAP()
};

// Naming BaseWnd as the base lets a message without an entry here go on to that class's map. The
// command range includes both its ends, so 150 matches and 200 does not.
BEGIN_MESSAGE_MAP(DerivedWnd, BaseWnd)
  ON_MESSAGE(kRequest, OnRequest)
  ON_COMMAND_RANGE(100, 199, OnPick)
  ON_WM_CREATE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

class MessageMaps : public ::testing::Test {
 protected:
  // The virtual clock is set before the window exists, so timers set by a test run on it from the
  // start.
  void SetUp() override {
    platform::UseVirtualClock(1000);
    wnd = new DerivedWnd;
    wnd->deleted = &deleted;
    ASSERT_TRUE(wnd->CreateEx(0, nullptr, "Maps", 0, 0, 0, 0, 0, nullptr, nullptr));
  }
  void TearDown() override {
    // If the test has already destroyed the window, wnd points to a deleted object, so the flag is
    // checked first.
    if (!deleted) wnd->DestroyWindow();
    EXPECT_TRUE(deleted);
    platform::PumpMessages();
    platform::UseRealClock();
  }
  DerivedWnd* wnd = nullptr;
  bool deleted = false;
};

// Code 5 reaches only the derived handler, the help command and the timer are found in the base
// map, and command 200 has no entry anywhere, so it leaves no trace in calls.
TEST_F(MessageMaps, MostDerivedHandlerWinsAndBaseEntriesStillApply) {
  EXPECT_EQ(wnd->SendMessage(kRequest, 5), 2);
  wnd->SendMessage(WM_COMMAND, MAKEWPARAM(32870, 0));
  wnd->SendMessage(WM_COMMAND, MAKEWPARAM(150, 0));
  wnd->SendMessage(WM_COMMAND, MAKEWPARAM(200, 0));
  wnd->SetTimer(12345, 500);
  // Advancing the clock by the full 500 makes the timer due; the pump then delivers it.
  platform::AdvanceClock(500);
  platform::PumpMessages();
  EXPECT_EQ(wnd->calls,
            (std::vector<std::string>{"create Maps", "derived request 5", "help", "pick 150", "timer 12345"}));
  EXPECT_EQ(CWnd::FromHandlePermanent(wnd->m_hWnd), wnd);
}

TEST_F(MessageMaps, SelfDestroyInsideAHandlerDeletesAfterItReturns) {
  HWND hwnd = wnd->m_hWnd;
  // The handle is copied beforehand and the global function is used, because wnd is gone once the
  // call returns. The handler's 2 still comes back.
  EXPECT_EQ(::SendMessage(hwnd, kRequest, 16, 0), 2);
  EXPECT_TRUE(deleted);
  EXPECT_FALSE(::IsWindow(hwnd));
  EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
}

TEST_F(MessageMaps, PostedSelfDestroyThroughTheLoop) {
  HWND hwnd = wnd->m_hWnd;
  wnd->PostMessage(kRequest, 16);
  wnd->PostMessage(kRequest, 17);  // dropped: the window is gone by then
  // The count covers only messages that were delivered, so the second post doesn't add to it.
  EXPECT_EQ(platform::PumpMessages(), 1);
  EXPECT_TRUE(deleted);
  EXPECT_FALSE(::IsWindow(hwnd));
}

TEST_F(MessageMaps, CloseDestroysByDefault) {
  // Neither map has an entry for WM_CLOSE, so the default handling destroys the window.
  wnd->SendMessage(WM_CLOSE);
  EXPECT_TRUE(deleted);
}

TEST(CWnd, FromHandleGivesATemporaryForForeignWindows) {
  // The window is made with the plain API and the default procedure, so no CWnd is attached to it.
  WNDCLASS wc{};
  wc.lpfnWndProc = &DefWindowProc;
  wc.lpszClassName = "ZelForeign";
  RegisterClass(&wc);
  HWND hwnd = CreateWindowEx(0, "ZelForeign", "Foreign", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
  CWnd* temp = CWnd::FromHandle(hwnd);
  ASSERT_NE(temp, nullptr);
  CString title;
  temp->GetWindowText(title);
  EXPECT_STREQ(title, "Foreign");
  EXPECT_EQ(CWnd::FromHandle(hwnd), temp);
  DestroyWindow(hwnd);
}

// Message routing of a thread's loop.

class TipParent : public CWnd {
 public:
  std::vector<UINT> relayed;
  // TRUE means the message is used up: mouse moves stop here, while other messages are recorded
  // and go on.
  BOOL PreTranslateMessage(MSG* msg) override {
    relayed.push_back(msg->message);
    return msg->message == WM_MOUSEMOVE;
  }
};

class RoutingThread : public CWinThread {
 public:
  std::vector<WPARAM> notes;
  afx_msg void OnNote(WPARAM wParam, LPARAM) { notes.push_back(wParam); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(RoutingThread, CWinThread)
  ON_THREAD_MESSAGE(WM_USER + 40, OnNote)
END_MESSAGE_MAP()

TEST(CWinThread, PreTranslateGoesUpTheParentsAndThreadMessagesToTheMap) {
  TipParent parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "Parent", 0, 0, 0, 0, 0, nullptr, nullptr));
  CWnd child;
  ASSERT_TRUE(child.CreateEx(0, nullptr, "Child", WS_CHILD, 0, 0, 0, 0, parent.m_hWnd, nullptr));
  RoutingThread thread;
  // Both window messages are aimed at the child, whose class takes neither, so they climb to the
  // parent. It stops the move but lets the key through.
  MSG move{child.m_hWnd, WM_MOUSEMOVE, 0, 0, 0, {0, 0}};
  MSG key{child.m_hWnd, WM_KEYDOWN, 0, 0, 0, {0, 0}};
  // A null window marks a message for the thread itself, which is looked up in the thread's map.
  // The one numbered 41 has no entry, so it isn't taken.
  MSG note{nullptr, WM_USER + 40, 8, 0, 0, {0, 0}};
  MSG other{nullptr, WM_USER + 41, 9, 0, 0, {0, 0}};
  EXPECT_TRUE(thread.PreTranslateMessage(&move));
  EXPECT_FALSE(thread.PreTranslateMessage(&key));
  EXPECT_TRUE(thread.PreTranslateMessage(&note));
  EXPECT_FALSE(thread.PreTranslateMessage(&other));
  EXPECT_EQ(parent.relayed, (std::vector<UINT>{WM_MOUSEMOVE, WM_KEYDOWN}));
  EXPECT_EQ(thread.notes, (std::vector<WPARAM>{8}));
}

// The application object.

class FrameWnd : public CWnd {
 public:
  void PostNcDestroy() override { delete this; }
};

class TestApp : public CWinApp {
 public:
  bool helped = false;
  BOOL InitInstance() override {
    auto* main = new FrameWnd;
    m_pMainWnd = main;
    main->CreateEx(0, nullptr, "Main", 0, 0, 0, 0, 0, nullptr, nullptr);
    // Both messages wait in the queue until the loop runs, the command before the close. The frame
    // has no map of its own, so the command passes on to the application's handler.
    main->PostMessage(WM_COMMAND, MAKEWPARAM(32870, 0));
    main->PostMessage(WM_CLOSE);
    return TRUE;
  }
  // This value becomes the result of AfxWinMain.
  int ExitInstance() override { return 7; }
  afx_msg void OnHelpContents() { helped = true; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestApp, CWinApp)
  ON_COMMAND(32870, OnHelpContents)
END_MESSAGE_MAP()

TEST(CWinApp, RunsUntilItsMainWindowIsGoneAndTakesUnhandledCommands) {
  // Constructing the object makes it the application that AfxGetApp returns and AfxWinMain runs.
  TestApp app;
  EXPECT_EQ(AfxGetApp(), &app);
  char cmdLine[] = "minimize";
  EXPECT_EQ(AfxWinMain(nullptr, nullptr, cmdLine, SW_SHOW), 7);
  EXPECT_STREQ(app.m_lpCmdLine, "minimize");
  EXPECT_TRUE(app.helped);
  // The pointer is cleared when the main window goes, so it does not point to the deleted frame.
  EXPECT_EQ(app.m_pMainWnd, nullptr);
}

// Worker threads ask for the application while the main thread makes and
// ends it; the sanitizer builds see any unguarded access.
TEST(CWinApp, IsPublishedSafelyToOtherThreads) {
  std::atomic<bool> stop{false};
  // The reader only asks for the pointer and never uses what it points to, as the object may end
  // at any moment.
  std::thread reader([&] {
    while (!stop.load()) {
      (void)AfxGetApp();
      std::this_thread::yield();
    }
  });
  for (int i = 0; i < 200; ++i) {
    CWinApp app("ZEL");
    EXPECT_EQ(AfxGetApp(), &app);
  }
  stop = true;
  reader.join();
  EXPECT_EQ(AfxGetApp(), nullptr);
}

// The command line.

// Takes the program's own words first, as an application's parse does.
class WordsInfo : public CCommandLineInfo {
 public:
  std::vector<std::string> seen;
  // Each word is recorded with a slash if it was a flag, whether typed with / or -, and a dot if
  // it was the last.
  void ParseParam(const char* param, BOOL flag, BOOL last) override {
    seen.push_back(std::string(flag ? "/" : "") + param + (last ? "." : ""));
    // Without this return the base class would take the program's own word as the name of a file
    // to open.
    if (!flag && (std::string(param) == "minimize" || std::string(param) == "warn")) return;
    CCommandLineInfo::ParseParam(param, flag, last);
  }
};

struct CommandLineCase {
  const char* name;
  const char* line;
  std::vector<std::string> seen;
  int shellCommand;
  const char* file;
};

class CommandLines : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLines, ReachParseParamInOrder) {
  const CommandLineCase& c = GetParam();
  CWinApp app;
  // The copy gives the application writable text, and it must live until the parse is over.
  std::string line = c.line;
  app.m_lpCmdLine = line.data();
  WordsInfo info;
  app.ParseCommandLine(info);
  EXPECT_EQ(info.seen, c.seen);
  EXPECT_EQ(info.m_nShellCommand, c.shellCommand);
  EXPECT_STREQ(info.m_strFileName, c.file);
}

// Quotes keep the blank inside a path, two blanks in a row make no empty word, and a backslash
// before a quote yields a plain quote character. An unknown flag such as nologo leaves the command
// set by dde in place.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLines,
    ::testing::Values(
        CommandLineCase{"Empty", "", {}, CCommandLineInfo::FileNew, ""},
        CommandLineCase{"OwnWordOnly", "minimize", {"minimize."}, CCommandLineInfo::FileNew, ""},
        CommandLineCase{"QuotedFile", "warn \"C:\\My Files\\a.uin\"", {"warn", "C:\\My Files\\a.uin."},
                        CCommandLineInfo::FileOpen, "C:\\My Files\\a.uin"},
        CommandLineCase{"FileAfterOwnWord", "minimize  b.uin", {"minimize", "b.uin."}, CCommandLineInfo::FileOpen,
                        "b.uin"},
        CommandLineCase{"Flags", "/dde -nologo", {"/dde", "/nologo."}, CCommandLineInfo::FileDDE, ""},
        CommandLineCase{"EscapedQuote", "say\\\"hi", {"say\"hi."}, CCommandLineInfo::FileOpen, "say\"hi"}),
    [](const auto& info) { return std::string(info.param.name); });

// Synchronisation objects.

TEST(CSingleLock, LocksAndUnlocksInScope) {
  CCriticalSection section;
  {
    CSingleLock lock(&section, TRUE);
    EXPECT_TRUE(lock.IsLocked());
    EXPECT_TRUE(TryEnterCriticalSection(section));  // recursive on the same thread
    // This undoes only the extra entry taken above; the lock's destructor releases the first.
    LeaveCriticalSection(section);
  }
  CMutex mutex;
  {
    CSingleLock lock(&mutex);
    // A wait of 0 tries once and returns at once; without a second constructor argument nothing
    // was locked before.
    EXPECT_TRUE(lock.Lock(0));
    EXPECT_TRUE(lock.Unlock());
    EXPECT_FALSE(lock.IsLocked());
  }
  CEvent event;
  CSingleLock wait(&event);
  // The event starts unsignalled, so this wait fails until SetEvent is called.
  EXPECT_FALSE(wait.Lock(0));
  event.SetEvent();
  EXPECT_TRUE(wait.Lock(0));
}

}  // namespace

// A temporary object stays valid while its handler runs, even when other
// temporaries are asked for meanwhile; the loop deletes them when idle.
TEST(CWnd, ATemporaryLivesUntilTheLoopIsIdle) {
  WNDCLASS wc{};
  wc.lpfnWndProc = &DefWindowProc;
  wc.lpszClassName = "ZelForeignPair";
  RegisterClass(&wc);
  HWND first = CreateWindowEx(0, "ZelForeignPair", "First", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  HWND second = CreateWindowEx(0, "ZelForeignPair", "Second", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  CWnd* temp = CWnd::FromHandle(first);
  DestroyWindow(first);
  // Asking for a second temporary is the moment when the first could be dropped, its window being
  // gone already; the next check reads it to show it is still there.
  ASSERT_NE(CWnd::FromHandle(second), nullptr);
  EXPECT_EQ(temp->m_hWnd, first);
  CWnd::DeleteTempMap();
  DestroyWindow(second);
}

TEST(CWinThread, AThreadThatCannotStartLeavesNoQueue) {
  CWinThread thread(+[](LPVOID) -> UINT { return 0; }, nullptr);
  // The object lives on the stack, so it must not delete itself.
  thread.m_bAutoDelete = FALSE;
  platform::FailNextThreadStart();
  EXPECT_FALSE(thread.CreateThread(0, 0, nullptr));
  // An id was given out although the start failed, so the post below has a real number to aim at
  // and must be refused for lack of a queue.
  ASSERT_NE(thread.m_nThreadID, 0u);
  EXPECT_FALSE(PostThreadMessage(thread.m_nThreadID, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
}
