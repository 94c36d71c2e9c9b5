// The owner choice and password dialog on the headless desktop, run as the
// core runs it (RunPasswordDialog) and as the security checks build it:
// log-in mode, the owner choice with its three local tries before the
// server check, and the check against the current owner's own password.
#include <gtest/gtest.h>

#include <string>

#include "core/BCController.h"
#include "core/CoreFixture.h"
#include "core/BCLoginFlow.h"
#include "core/BCRequests.h"
#include "core/BCResults.h"
#include "core/seams/BCUiDialogsSeam.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "net/BCServerSession.h"
#include "net/BCSessionCodes.h"
#include "platform/ctl/WinControls.h"
#include "platform/system/WinClipboard.h"
#include "resources/ids.h"
#include "ui/BCPasswordDialog.h"
#include "AppDialogsFixture.h"

namespace {

using appdialogstest::Fixture;

// Each test hands OnModal a handler for IDD_PASSWORD before it runs the dialog, because the modal
// call doesn't return until the dialog ends. The handler drives and checks the controls while the
// dialog is up, and the result and the answer are checked after the call. The helpers below work
// by control id.
class PasswordDialog : public Fixture {
 protected:
  // The click moves the focus so that the keystrokes reach the password field. Nothing is cleared:
  // the text joins what the field already holds, so a caller that needs an exact value empties it
  // first.
  void Type(HWND dialog, const std::string& text) {
    ClickControl(dialog, IDC_PASSWORD);
    m_desktop->Type(text);
  }
  // Types the password, presses OK and answers the "Incorrect password"
  // box that follows: true when it came.
  bool TryPassword(HWND dialog, const std::string& text) {
    SendDlgItemMessage(dialog, IDC_PASSWORD, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    Type(dialog, text);
    std::string box;
    // Armed before OK is pressed, since the box is modal and has to be answered while it is up.
    // Its text lands in box, so an empty string afterwards means that no box came.
    AnswerNextBox(&box);
    ClickControl(dialog, IDOK);
    m_desktop->Pump();
    if (box.empty()) return false;
    EXPECT_NE(box.find("Incorrect password"), std::string::npos) << box;
    return true;
  }
  bool Enabled(HWND dialog, int id) { return m_desktop->Control(dialog, id).enabled; }
  bool InputsEnabled(HWND dialog) {
    return Enabled(dialog, IDC_OWNER) && Enabled(dialog, IDOK) && Enabled(dialog, IDC_PASSWORD);
  }
  // Not the plain opposite of InputsEnabled: when only some of the three controls are enabled,
  // both return false, so a half-switched dialog fails whichever check a test makes.
  bool InputsDisabled(HWND dialog) {
    return !Enabled(dialog, IDC_OWNER) && !Enabled(dialog, IDOK) && !Enabled(dialog, IDC_PASSWORD);
  }
};

struct LoginRow {
  const char* name;
  int savePassword;
  const char* typed;  // after clearing the field; null: keep what it shows
  int key;            // VK_RETURN or VK_ESCAPE
  const char* shownFirst;
  int result;
  const char* answered;
};

// The blanks row types seven characters, within the limit of eight, so "ab c" shows trimming
// alone, with the inner blank kept. The Esc row has both a saved and a typed password, yet the
// answer must stay empty.
const LoginRow kLoginRows[] = {
    {"a saved password is shown and taken", 1, nullptr, VK_RETURN, "secret", IDOK, "secret"},
    {"without saving the field starts empty", 0, "typed", VK_RETURN, "", IDOK, "typed"},
    {"leading blanks are dropped", 0, "   ab c", VK_RETURN, "", IDOK, "ab c"},
    {"more than eight characters cannot be typed", 0, "123456789abc", VK_RETURN, "", IDOK, "12345678"},
    {"Esc is a cancel", 1, "other", VK_ESCAPE, "secret", 0, ""},
};

TEST_F(PasswordDialog, InLogInModeItTakesThePasswordForItsCaller) {
  for (const LoginRow& row : kLoginRows) {
    SCOPED_TRACE(row.name);
    m_owner->m_savePassword = row.savePassword;
    std::string shown;
    m_desktop->OnModal(IDD_PASSWORD, [&](HWND d) {
      shown = m_desktop->Control(d, IDC_PASSWORD).text;
      EXPECT_EQ(m_desktop->Control(d, IDC_USER_NAME).text, m_owner->GetDisplayName());
      EXPECT_TRUE(m_desktop->Control(d, IDC_USER_NAME).visible);
      EXPECT_FALSE(m_desktop->Control(d, IDC_OWNER).visible);
      EXPECT_TRUE(m_desktop->Control(d, IDC_RECONNECT).visible) << "the save-password box";
      EXPECT_EQ(m_desktop->Control(d, IDC_PROMPT).text, "Enter your password:");
      if (row.typed) {
        ClickControl(d, IDC_PASSWORD);
        // The field may open with the saved "secret", as in the Esc row, so everything is selected
        // and deleted before typing; otherwise old and new text would mix.
        SendDlgItemMessage(d, IDC_PASSWORD, EM_SETSEL, 0, -1);
        m_desktop->Key(VK_DELETE);
        m_desktop->Type(row.typed);
      }
      m_desktop->Key(row.key);
    });
    // A new answer for each row, so that text from an earlier row cannot show up in the cancelled
    // one.
    BCPasswordAnswer answer;
    EXPECT_EQ(RunPasswordDialog(m_owner, 0, &answer), row.result);
    EXPECT_EQ(shown, row.shownFirst);
    EXPECT_STREQ(answer.password, row.answered);
  }
}

TEST_F(PasswordDialog, ThePasswordEditIsMaskedAndGivesNothingToTheClipboard) {
  // A known text goes in first, so that a copied password and a clipboard that was merely emptied
  // would both show as a change.
  ASSERT_TRUE(platform::SetClipboardText(nullptr, "before"));
  m_desktop->OnModal(IDD_PASSWORD, [&](HWND d) {
    HWND edit = GetDlgItem(d, IDC_PASSWORD);
    EXPECT_TRUE(GetWindowLong(edit, GWL_STYLE) & ES_PASSWORD);
    Type(d, "hidden");
    // With no selection a copy or cut would have nothing to take, and the test would prove
    // nothing. The message sent below bypasses the keyboard, so both ways of copying are tried.
    SendMessage(edit, EM_SETSEL, 0, -1);
    m_desktop->Key('C', {VK_CONTROL});
    m_desktop->Key('X', {VK_CONTROL});
    SendMessage(edit, WM_COPY, 0, 0);
    Snapshot(d, "password-dialog");
    m_desktop->Key(VK_ESCAPE);
  });
  BCPasswordAnswer answer;
  EXPECT_EQ(RunPasswordDialog(m_owner, 0, &answer), 0);
  std::string text;
  ASSERT_TRUE(platform::ClipboardText(nullptr, &text));
  EXPECT_EQ(text, "before");
}

TEST_F(PasswordDialog, WithTheOwnerChoiceEveryLocalOwnerIsListedAndTheRightPasswordOpens) {
  auto* other = new BCOwner(1002);
  other->SetNick("Zoë");
  g_Owners.Add(other);
  m_owner->SetNick("Alice");
  m_desktop->OnModal(IDD_PASSWORD, [&](HWND d) {
    EXPECT_FALSE(m_desktop->Control(d, IDC_USER_NAME).visible);
    EXPECT_TRUE(m_desktop->Control(d, IDC_OWNER).visible);
    EXPECT_FALSE(m_desktop->Control(d, IDC_RECONNECT).visible) << "no save box outside the log-in";
    HWND combo = GetDlgItem(d, IDC_OWNER);
    ASSERT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 2);
    int selected = static_cast<int>(SendMessage(combo, CB_GETCURSEL, 0, 0));
    // The item data holds the owner's number, which identifies the preselected owner wherever the
    // list places it.
    EXPECT_EQ(SendMessage(combo, CB_GETITEMDATA, selected, 0), 1001);
    char name[64] = "";
    SendMessage(combo, CB_GETLBTEXT, selected, reinterpret_cast<LPARAM>(name));
    EXPECT_STREQ(name, "Alice");
    Snapshot(d, "password-owner-choice");
    EXPECT_TRUE(TryPassword(d, "Secret")) << "the check is case-sensitive";
    SendDlgItemMessage(d, IDC_PASSWORD, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    // The two leading blanks are dropped before the comparison, so this matches the stored
    // "secret", while the capital letter above did not.
    Type(d, "  secret");
    ClickControl(d, IDOK);
  });
  BCPasswordAnswer answer;
  EXPECT_EQ(RunPasswordDialog(m_owner, 1, &answer), IDOK);
  EXPECT_EQ(answer.ownerUin, 1001u);
}

TEST_F(PasswordDialog, AfterThreeRefusalsTheServerChecksAndMeanwhileOnlyCancelWorks) {
  std::vector<std::string> steps;
  m_desktop->OnModal(IDD_PASSWORD, [&](HWND d) {
    // The second round shows that a refusal by the server starts the count of local tries again:
    // its first three tries must each bring the box at once.
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      for (int i = 0; i < BCPasswordDialog::kLocalTries; ++i) {
        EXPECT_TRUE(TryPassword(d, "wrong")) << "local try " << i + 1;
        EXPECT_TRUE(InputsEnabled(d));
      }
      // The fourth OK asks the server: no box, the inputs wait.
      SendDlgItemMessage(d, IDC_PASSWORD, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
      Type(d, "wrong");
      ClickControl(d, IDOK);
      m_desktop->Pump();
      EXPECT_TRUE(InputsDisabled(d));
      EXPECT_TRUE(Enabled(d, IDCANCEL));
      // The server refuses: the box, and the inputs are back.
      std::string box;
      AnswerNextBox(&box);
      // RESULT_DONE says only that the server answered; the last argument carries the verdict, 1
      // for refused and 0 for accepted. The box opens inside the pump, so its answer is armed
      // beforehand.
      PostMessage(d, WM_VERIFY_UIN_REPLY, RESULT_DONE, 1);
      m_desktop->Pump();
      EXPECT_NE(box.find("Incorrect password"), std::string::npos);
      EXPECT_TRUE(InputsEnabled(d));
    }
    // Three more tries, then the server accepts: the owner goes off-line
    // again and the dialog ends with OK.
    for (int i = 0; i < BCPasswordDialog::kLocalTries; ++i) TryPassword(d, "still wrong");
    ClickControl(d, IDOK);
    m_desktop->Pump();
    EXPECT_TRUE(InputsDisabled(d));
    // Posted without a pump, so the handler finishes before the dialog takes the reply and closes.
    PostMessage(d, WM_VERIFY_UIN_REPLY, RESULT_DONE, 0);
  });
  BCPasswordAnswer answer;
  EXPECT_EQ(RunPasswordDialog(m_owner, 1, &answer), IDOK);
  EXPECT_EQ(answer.ownerUin, 1001u);
}

TEST_F(PasswordDialog, AServerAnswerOtherThanDoneIsShownAndTheInputsComeBack) {
  // Static because the replacement below captures nothing and so cannot reach an ordinary local;
  // it is reset because a static keeps its value if the test runs again.
  static int shown;
  shown = 0;
  // Starts from the current operations, so that only MessageBoxById is replaced.
  BCUiDialogOps windows = UiDialogOps();
  windows.MessageBoxById = [](int, int, UINT) {
    ++shown;
    return static_cast<int>(IDOK);
  };
  InstallUiDialogOps(windows);
  m_desktop->OnModal(IDD_PASSWORD, [&](HWND d) {
    for (int i = 0; i < BCPasswordDialog::kLocalTries; ++i) TryPassword(d, "wrong");
    ClickControl(d, IDOK);
    m_desktop->Pump();
    ASSERT_TRUE(InputsDisabled(d));
    // The last argument is 0, which would mean acceptance beside RESULT_DONE. The result code has
    // to be looked at first, or a timeout would open the dialog.
    PostMessage(d, WM_VERIFY_UIN_REPLY, RESULT_TIMEOUT, 0);
    m_desktop->Pump();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(InputsEnabled(d));
    PostMessage(d, WM_REQUEST_FAILED, RESULT_TIMEOUT, 0);
    m_desktop->Pump();
    EXPECT_EQ(shown, 2);
    // A connection that fails on the way to the server check gives the
    // inputs back too.
    for (int i = 0; i < BCPasswordDialog::kLocalTries; ++i) TryPassword(d, "wrong");
    ClickControl(d, IDOK);
    m_desktop->Pump();
    ASSERT_TRUE(InputsDisabled(d));
    PostMessage(d, WM_CONNECT_RESULT, 138, 0);
    m_desktop->Pump();
    // The count goes from 2 to 3 although "Incorrect password" boxes came in between: those do not
    // pass through MessageBoxById.
    EXPECT_EQ(shown, 3);
    EXPECT_TRUE(InputsEnabled(d));
    m_desktop->Key(VK_ESCAPE);
  });
  BCPasswordAnswer answer;
  EXPECT_EQ(RunPasswordDialog(m_owner, 1, &answer), 0);
}

TEST_F(PasswordDialog, TheServerCheckConnectsAndAsksTheServerWithTheChosenOwnersNumberAndPassword) {
  coretest::SessionSink sink;
  ASSERT_TRUE(coretest::OpenSinkSession(sink, -1));
  m_desktop->OnModal(IDD_PASSWORD, [&](HWND d) {
    for (int i = 0; i < BCPasswordDialog::kLocalTries; ++i) TryPassword(d, "wrong");
    SendDlgItemMessage(d, IDC_PASSWORD, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    Type(d, "new-pw");
    ClickControl(d, IDOK);
    m_desktop->Pump();
    EXPECT_EQ(g_ConnectState, 2) << "connecting";
    // The connection is up, then the direct-connection listener: the check
    // goes to the server as command 1010.
    PostMessage(d, WM_CONNECT_RESULT, RESULT_DONE, 0);
    m_desktop->Pump();
    PostMessage(d, WM_LISTENER_READY, RESULT_DONE, 0);
    m_desktop->Pump();
    int checks = 0;
    for (const coretest::CommandSeen& c : sink.commands) {
      // Other commands may be recorded too, so only this one is counted. Its data is the owner's
      // number in bytes 0 to 3, the length in bytes 4 and 5, then the text from byte 6; "new-pw"
      // has six characters and a closing zero, hence 7.
      if (c.command != CMD_EXISTING_USER) continue;
      ++checks;
      EXPECT_EQ(c.Dword(0), 1001u);
      EXPECT_EQ(c.Word(4), 7u) << "the password's length with its end";
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(c.data.data()) + 6), "new-pw");
    }
    EXPECT_EQ(checks, 1);
    // Sending the check does not release the inputs; they wait for the reply.
    EXPECT_TRUE(InputsDisabled(d));
    PostMessage(d, WM_VERIFY_UIN_REPLY, RESULT_DONE, 0);
  });
  BCPasswordAnswer answer;
  EXPECT_EQ(RunPasswordDialog(m_owner, 1, &answer), IDOK);
  EXPECT_EQ(answer.ownerUin, 1001u);
  delete g_Session;
  // Cleared before the pump, so that nothing handled there can reach the deleted session through
  // the global. The sink's window goes last, after the queued messages have been handled.
  g_Session = nullptr;
  m_desktop->Pump();
  sink.DestroyWindow();
}

struct OwnPasswordRow {
  const char* name;
  const char* stored;
  const char* typed;
  int result;
};

// In the last two rows the typed text equals what is stored, or nothing is stored at all, and both
// must be refused: an empty password never counts as a match.
const OwnPasswordRow kOwnPasswordRows[] = {
    {"the owner's password", "secret", "secret", IDOK},
    {"another case", "secret", "SECRET", 0},
    {"an empty stored password and nothing typed", "", "", 0},
    {"no stored password and nothing typed", nullptr, "", 0},
};

TEST_F(PasswordDialog, WithoutTheOwnerChoiceOnlyTheCurrentOwnersStoredPasswordOpens) {
  for (const OwnPasswordRow& row : kOwnPasswordRows) {
    SCOPED_TRACE(row.name);
    m_owner->SetPassword(row.stored);
    // Built directly instead of through RunPasswordDialog, which gives a dialog with neither the
    // owner list nor the save-password box.
    BCPasswordDialog dialog(m_owner->GetDisplayName(), nullptr, 0, 61506, 61507, 0, 0);
    m_desktop->OnModal(IDD_PASSWORD, [&](HWND d) {
      EXPECT_FALSE(m_desktop->Control(d, IDC_RECONNECT).visible);
      EXPECT_FALSE(m_desktop->Control(d, IDC_OWNER).visible);
      Type(d, row.typed);
      std::string box;
      // Armed only for rows that expect a refusal, as the accepted row brings no box.
      if (row.result != IDOK) AnswerNextBox(&box);
      ClickControl(d, IDOK);
      m_desktop->Pump();
      if (row.result != IDOK) {
        EXPECT_NE(box.find("Incorrect password"), std::string::npos);
        EXPECT_TRUE(IsWindowVisible(d));
        // A refusal leaves the dialog open, so Esc is needed to end DoModal, and that gives the 0
        // in the row.
        m_desktop->Key(VK_ESCAPE);
      }
    });
    EXPECT_EQ(dialog.DoModal(), row.result);
  }
}

}  // namespace
