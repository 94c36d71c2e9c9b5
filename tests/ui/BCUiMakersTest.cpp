// The launchers with the user interface's makers: a launched window is a
// real dialog in its registry; a second launch brings it forward, restored;
// closing it lets the next launch make a new one; a window that cannot be
// made is deleted.
#include <gtest/gtest.h>

#include <string>

#include "core/BCLoginFlow.h"
#include "core/seams/BCUiLaunchers.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "data/BCWindowRegistry.h"
#include "platform/wm/WinWindowManager.h"
#include "core/seams/BCUiDialogsSeam.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/res/WinResources.h"
#include "resources/ids.h"
#include "ui/BCUiMakers.h"
#include "ui/DialogFixture.h"

using uitest::DialogFixture;
using uitest::g_deleted;
using uitest::TestDialog;

namespace {

// Counts calls of the note's maker, which tells a new window from an old one brought forward.
int g_notesMade = 0;

// The launchers run with the real makers except for the one-shot note, whose maker is replaced by
// one that counts and gives a TestDialog. The owner's registry then shows what is open.
class UiMakersTest : public DialogFixture {
 protected:
  // The real makers go in first and the set they replaced is kept for TearDown. Only then is a set
  // with one maker changed installed over them.
  void SetUp() override {
    DialogFixture::SetUp();
    g_notesMade = 0;
    g_CurrentOwner = &m_owner;
    m_previous = InstallUiDialogs();
    BCUiDialogOps makers = UiDialogOps();
    // It captures nothing, so its count lives outside the fixture. The dialog is handed over to
    // the caller and is deleted when its window closes.
    makers.MakeOneShotNote = [](BCContact* context, int, int, int, int) -> CWnd* {
      ++g_notesMade;
      return new TestDialog(context);
    };
    InstallUiDialogOps(makers);
  }
  // Open windows are destroyed while their owner is still the current one. The earlier makers go
  // back afterwards, so the next test starts from them.
  void TearDown() override {
    m_owner.m_windows.DestroyAll();
    InstallUiDialogOps(m_previous);
    g_CurrentOwner = nullptr;
    DialogFixture::TearDown();
  }
  BCOwner m_owner{1001};
  BCUiDialogOps m_previous;
};

}  // namespace

TEST_F(UiMakersTest, ASecondLaunchBringsTheOpenWindowForwardRestored) {
  ASSERT_EQ(ShowInvisibleModeNote(), 1);
  HWND note = m_owner.m_windows.GetEntry(0)->Handle();
  ASSERT_TRUE(IsWindow(note));
  EXPECT_TRUE(IsWindowVisible(note));
  EXPECT_EQ(GetParent(note), nullptr);

  // A second window takes the activation and the note is minimized, so that the next launch has
  // both to undo. This window is not in the owner's registry, so the count stays 1.
  auto* other = new TestDialog(nullptr);
  ASSERT_TRUE(other->CreateModeless(IDD_TEST_DIALOG));
  ShowWindow(other->m_hWnd, SW_SHOW);
  SetActiveWindow(other->m_hWnd);
  ShowWindow(note, SW_MINIMIZE);
  m_desktop->Pump();
  ASSERT_TRUE(IsIconic(note));

  EXPECT_EQ(ShowInvisibleModeNote(), 1);
  m_desktop->Pump();
  EXPECT_EQ(g_notesMade, 1) << "nothing new is made";
  EXPECT_EQ(m_owner.m_windows.GetCount(), 1);
  EXPECT_FALSE(IsIconic(note));
  EXPECT_EQ(GetActiveWindow(), note);
  // No registry holds this window, so DestroyAll in TearDown would not reach it.
  DestroyWindow(other->m_hWnd);
}

TEST_F(UiMakersTest, AClosedWindowLeavesItsRegistrySoTheNextLaunchMakesANewOne) {
  ASSERT_EQ(ShowInvisibleModeNote(), 1);
  HWND note = m_owner.m_windows.GetEntry(0)->Handle();
  m_desktop->Pump();
  m_desktop->Click(CloseBox(note));
  EXPECT_FALSE(IsWindow(note));
  EXPECT_EQ(m_owner.m_windows.GetCount(), 0);
  // The dialog deletes itself on closing, so neither its pointer nor its handle may be used after
  // the click.
  EXPECT_EQ(g_deleted, 1);
  EXPECT_EQ(ShowInvisibleModeNote(), 1);
  EXPECT_EQ(g_notesMade, 2);
}

TEST_F(UiMakersTest, AWindowThatCannotBeMadeIsDeleted) {
  // CreateMadeWindow takes over the window even when it fails: it deletes it and returns false, so
  // a caller must not touch the pointer again.
  EXPECT_FALSE(CreateMadeWindow(new TestDialog(nullptr), 3999));
  EXPECT_EQ(g_deleted, 1) << "a template that does not exist";
  EXPECT_FALSE(CreateMadeWindow(new CWnd, IDD_TEST_DIALOG)) << "not a dialog of ours";
}

TEST_F(UiMakersTest, TheNoteAboutAnOlderVersionClosesThoughNoRegistryHoldsIt) {
  BCContact user(KIND_LISTED_ONLINE, 2001, nullptr);
  user.m_protocolVersion = 1;
  ASSERT_EQ(ShowOlderVersionNote(&user), 1);
  m_desktop->Pump();
  // With no registry entry to look in, the note is found as the active window.
  HWND note = GetActiveWindow();
  ASSERT_TRUE(IsWindow(note));
  EXPECT_EQ(user.m_windows.GetCount(), 0);
  m_desktop->Click(CloseBox(note));
  EXPECT_FALSE(IsWindow(note)) << "the close box closes it";
}

// A string-table box asked for below the user interface is a real box with
// the texts of its ids, answered by the user.
TEST_F(UiMakersTest, AStringTableBoxShowsItsTextsAndGivesTheUsersAnswer) {
  std::string shown;
  platform::SetMessageBoxHandler([&shown](const char* text, const char* caption, UINT type) {
    shown = std::string(caption) + ": " + text + ((type & MB_OKCANCEL) ? " [ok/cancel]" : "");
    return IDCANCEL;
  });
  // The expected texts are read from the same ids, so a change to the string table does not break
  // the test.
  char text[256], caption[256];
  LoadString(nullptr, IDS_END_SESSION_TEXT, text, sizeof text);
  LoadString(nullptr, IDS_END_SESSION_CAPTION, caption, sizeof caption);
  EXPECT_EQ(MessageBoxById(IDS_END_SESSION_TEXT, IDS_END_SESSION_CAPTION, MB_OKCANCEL | MB_ICONQUESTION), IDCANCEL);
  // The handler holds a reference to the local string, so it must be removed before the test
  // returns.
  platform::SetMessageBoxHandler({});
  EXPECT_EQ(shown, std::string(caption) + ": " + text + " [ok/cancel]");
}
