// The small reusable dialogs on the headless desktop: what each shows, how
// it answers, and how a modeless one closes through its context record's
// window registry. Input goes through the desktop.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/seams/BCDesktopSeam.h"
#include "core/seams/BCUiLaunchers.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "data/BCPrefs.h"
#include "platform/ctl/WinControls.h"
#include "platform/res/WinResourceLoad.h"
#include "platform/res/WinResources.h"
#include "resources/ids.h"
#include "support/PrivateHome.h"
#include "support/ScopedOps.h"
#include "ui/BCChoiceDialog.h"
#include "ui/BCInputDialog.h"
#include "ui/BCUiMakers.h"
#include "ui/BCSmallDialogs.h"
#include "ui/BCTextDialog.h"
#include "ui/BCWarningDialog.h"
#include "SmallDialogsFixture.h"

namespace {

using smalldialogstest::Fixture;

// Drives the choice, warning, text, link and input dialogs on a simulated desktop and checks their
// controls, their answers and the way they close. DoModal blocks, so a modal test first registers
// a handler with OnModal under the dialog's template id. The handler inspects the open window,
// then presses something that ends it, and DoModal's result is checked afterwards. Modeless tests
// instead create the dialog on the heap, click a button and look at the context's window registry
// and the window handle. Launcher tests install a table of function pointers before calling, and
// plain functions with file-level variables stand in for the browser and record the notes made.
constexpr int kNoContext = -1;
// A kind under which the tests register their modeless windows.
constexpr int kTestKind = 2030;

// Answers TRUE to WM_INITDIALOG and FALSE to the rest, so the dialog manager handles those
// messages by default and the controls stay where the template puts them.
INT_PTR CALLBACK PlainProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// The template as it is, before any dialog class moves its controls.
struct TemplateLayout {
  // The full window width, frame included; the choice test subtracts the dialog's width from it to
  // learn how much was cut off.
  int windowWidth = 0;
  RECT text{};
};

// Opens the choice template with PlainProc instead of the dialog class, measures it and destroys
// it again. The numbers are copied into the layout before the window goes, so the answer does not
// depend on the handle.
TemplateLayout ChoiceTemplate(platform::HeadlessDesktop& desktop) {
  HWND plain = CreateDialog(nullptr, MAKEINTRESOURCE(IDD_CHOICE), nullptr, PlainProc);
  TemplateLayout layout;
  RECT r{};
  GetWindowRect(plain, &r);
  layout.windowWidth = r.right - r.left;
  layout.text = desktop.Control(plain, IDC_CHOICE_TEXT).rect;
  DestroyWindow(plain);
  return layout;
}

// ---- BCChoiceDialog ---------------------------------------------------------

struct ChoiceRow {
  // Names the row in a failure message through SCOPED_TRACE.
  const char* name;
  int kind;  // the context's list kind, or kNoContext
  // Null means the caller gives no such button. The shown flag of a null entry is 0 in these rows,
  // so a null text is not compared.
  const char* buttons[4];
  // Kept apart from the texts because a text alone does not make a button visible: the random-chat
  // row gives "Later" but expects that button hidden.
  bool shown[4];
  // True in the rows without a fourth text, where the window is cut off at the place of the
  // missing button.
  bool narrower;
  // Also the expected result of DoModal, since the dialog answers with the button's position and
  // not with its control id.
  int press;  // the button pressed, 1 to 4
};

// The rows vary the texts and the context's kind separately. Width follows the fourth text alone:
// with "Send", "Later" and "Cancel" the window shrinks, while the row that gives just the fourth
// button keeps the full width.
const ChoiceRow kChoiceRows[] = {
    {"only the first button", KIND_LISTED_ONLINE, {"Close", nullptr, nullptr, nullptr}, {1, 0, 0, 0}, true, 1},
    {"three buttons", KIND_LISTED_ONLINE, {"Send", "Later", "Cancel", nullptr}, {1, 1, 1, 0}, true, 2},
    {"all four", KIND_LISTED_OFFLINE, {"Send", "Later", "Direct", "Cancel"}, {1, 1, 1, 1}, false, 4},
    {"a random-chat user", KIND_RANDOM, {"Send", "Later", "Direct", "Cancel"}, {1, 0, 1, 1}, false, 3},
    {"no context record", kNoContext, {"Send", "Later", "Direct", "Cancel"}, {1, 1, 1, 1}, false, 2},
    {"only the fourth", KIND_LISTED_ONLINE, {nullptr, nullptr, nullptr, "Ok, ñandú"}, {0, 0, 0, 1}, false, 4},
};

// Shared by the choice and text dialog tests, which both have a modeless form that closes through
// the registry.
class ModelessFixture : public Fixture {
 protected:
  // Creates the dialog modeless, shows it and clicks the button; answers
  // its window.
  HWND OpenAndPress(BCDialog* dialog, UINT templateId, int button) {
    // The dialog must come from new, because a registered one deletes itself when it closes.
    EXPECT_TRUE(dialog->CreateModeless(templateId));
    // The handle is copied before the click. The click may delete the dialog object, after which
    // its m_hWnd could no longer be read.
    HWND hwnd = dialog->m_hWnd;
    ShowWindow(hwnd, SW_SHOW);
    m_desktop->Pump();
    ClickControl(hwnd, button);
    // Lets messages left over from the click be handled before the caller looks at the registry
    // and the window.
    m_desktop->Pump();
    return hwnd;
  }

  // Registered in the contact's registry, the button closes the dialog
  // through it: the entry is gone, the window destroyed, and the object
  // deleted itself (the leak check would say otherwise).
  void ExpectClosedThroughRegistry(BCContact& contact, BCDialog* dialog, UINT templateId, int button) {
    // The entry has to exist before the button is pressed, because the dialog closes through it. A
    // dialog with a context but without an entry stays open, as the text dialog test below shows.
    contact.m_windows.Add(dialog, kTestKind, KEY_NONE, 0);
    HWND hwnd = OpenAndPress(dialog, templateId, button);
    EXPECT_FALSE(contact.m_windows.HasKind(kTestKind));
    // Tests the saved handle and not the dialog pointer, which is dangling by now.
    EXPECT_FALSE(IsWindow(hwnd));
  }
};

class ChoiceDialog : public ModelessFixture {};

TEST_F(ChoiceDialog, ShowsTheButtonsGivenAndNarrowsWithoutAFourth) {
  // Measured once before the loop, as the reference against which each row's narrowing is
  // computed.
  const TemplateLayout original = ChoiceTemplate(*m_desktop);
  const int ids[4] = {IDC_CHOICE_1, IDC_CHOICE_2, IDC_CHOICE_3, IDC_CHOICE_4};
  for (const ChoiceRow& row : kChoiceRows) {
    SCOPED_TRACE(row.name);
    // Declared before the dialog, so it is destroyed after it and the dialog's context pointer
    // stays valid for the dialog's whole life.
    std::unique_ptr<BCContact> contact;
    // For kNoContext the pointer stays null, and the dialog is built without a context.
    if (row.kind != kNoContext) contact = std::make_unique<BCContact>(row.kind, 4711u, "Ann");
    BCChoiceDialog dialog(contact.get(), "Failed to send", "The message could not be sent. What now?",
                          row.buttons[0], row.buttons[1], row.buttons[2], row.buttons[3]);
    // Runs inside DoModal once the dialog is up. Capturing by reference works because the row, the
    // contact and the layout outlive that call.
    m_desktop->OnModal(IDD_CHOICE, [&](HWND d) {
      char caption[64] = "";
      GetWindowText(d, caption, sizeof caption);
      EXPECT_STREQ(caption, "Failed to send");
      EXPECT_EQ(m_desktop->Control(d, IDC_CHOICE_TEXT).text, "The message could not be sent. What now?");
      for (int i = 0; i < 4; ++i) {
        platform::ControlInfo button = m_desktop->Control(d, ids[i]);
        EXPECT_EQ(button.visible, row.shown[i]) << "button " << i + 1;
        // The text is compared just for visible buttons; a hidden one may have been given no text
        // or, for a random-chat contact, an unused one.
        if (row.shown[i]) {
          EXPECT_EQ(button.text, row.buttons[i]);
        }
      }
      if (row.narrower) {
        RECT fourth{};
        GetWindowRect(GetDlgItem(d, IDC_CHOICE_4), &fourth);
        RECT window{};
        GetWindowRect(d, &window);
        // The first button's distance from the left edge serves as the right margin too. The
        // narrowed window must end this far beyond the left edge of the hidden fourth button.
        const int margin = m_desktop->Control(d, IDC_CHOICE_1).rect.left;
        EXPECT_EQ(window.right, fourth.left + margin);
        const int lost = original.windowWidth - WindowWidth(d);
        // Guards the next checks: if nothing were cut off, lost would be 0 and the text comparison
        // would pass without proving anything.
        EXPECT_GT(lost, 0);
        const RECT text = m_desktop->Control(d, IDC_CHOICE_TEXT).rect;
        // The text keeps its left edge and gives up as many pixels on the right as the window
        // lost, so it still fits inside.
        EXPECT_EQ(text.right, original.text.right - lost);
        EXPECT_EQ(text.left, original.text.left);
      } else {
        EXPECT_EQ(WindowWidth(d), original.windowWidth);
      }
      // This condition and the next each match a single row, the first and the third. Each picture
      // is therefore written once, and the row with just the fourth button is kept out by
      // shown[0].
      if (row.press == 1 && row.narrower) Snapshot(d, "choice-dialog-one-button");
      if (row.press == 4 && !row.narrower && row.shown[0]) Snapshot(d, "choice-dialog");
      // Buttons count from 1 and the array from 0. The click also ends the modal loop, without
      // which DoModal would not return.
      ClickControl(d, ids[row.press - 1]);
    });
    EXPECT_EQ(dialog.DoModal(), row.press);
  }
}

// Runs the same object twice, so it also shows that a choice dialog can be opened again after it
// has closed.
TEST_F(ChoiceDialog, EscapeAndTheCloseBoxAnswerZero) {
  BCChoiceDialog dialog(nullptr, "Choose", "Which?", "One", "Two", nullptr, nullptr);
  m_desktop->OnModal(IDD_CHOICE, [&](HWND) { m_desktop->Key(VK_ESCAPE); });
  EXPECT_EQ(dialog.DoModal(), 0);
  m_desktop->OnModal(IDD_CHOICE, [&](HWND d) { m_desktop->Click(CloseBox(d)); });
  EXPECT_EQ(dialog.DoModal(), 0);
}

TEST_F(ChoiceDialog, AModelessOneClosesThroughItsContextsRegistry) {
  BCContact contact(KIND_LISTED_ONLINE, 4711u, "Ann");
  // The dialog is handed over as a bare pointer on purpose: closing deletes it, and a smart
  // pointer here would delete it a second time.
  ExpectClosedThroughRegistry(contact, new BCChoiceDialog(&contact, "Choose", "Which?", "One", "Two", nullptr, nullptr),
                              IDD_CHOICE, IDC_CHOICE_2);
}

// ---- BCWarningDialog --------------------------------------------------------

struct WarningRow {
  const char* name;
  BOOL hideCheckBox;
  BOOL hideCancel;
};

// The four combinations of the two flags, so that hiding one control is seen not to affect the
// other.
const WarningRow kWarningRows[] = {
    {"everything", FALSE, FALSE},
    {"no check box", TRUE, FALSE},
    {"no Cancel", FALSE, TRUE},
    {"OK alone", TRUE, TRUE},
};

class WarningDialog : public Fixture {};

TEST_F(WarningDialog, HidesWhatItIsToldAndCentresALoneOk) {
  for (const WarningRow& row : kWarningRows) {
    SCOPED_TRACE(row.name);
    // The first number is the string id of the caption and the second that of the text, as the two
    // checks in the handler show.
    BCWarningDialog dialog(nullptr, 61515, 61516, -1, 0, row.hideCheckBox, row.hideCancel);
    m_desktop->OnModal(IDD_WARNING, [&](HWND d) {
      char caption[64] = "";
      GetWindowText(d, caption, sizeof caption);
      EXPECT_STREQ(caption, "Sleep Mode");
      EXPECT_EQ(m_desktop->Control(d, IDC_WARNING_TEXT).text,
                "There are unread events waiting for you. Go to sleep mode anyway?");
      EXPECT_EQ(m_desktop->Control(d, IDC_DONT_SHOW).visible, !row.hideCheckBox);
      EXPECT_EQ(m_desktop->Control(d, IDCANCEL).visible, !row.hideCancel);
      if (row.hideCancel) {
        const RECT ok = m_desktop->Control(d, IDOK).rect;
        // Centred in the client area with integer division: a client width of 201 and a button of
        // 50 would put the left edge at 75.
        EXPECT_EQ(ok.left, (ClientWidth(d) - (ok.right - ok.left)) / 2);
      }
      // Pictures are taken of the two extremes, with both controls shown and with neither.
      if (!row.hideCheckBox && !row.hideCancel) Snapshot(d, "warning-dialog");
      if (row.hideCheckBox && row.hideCancel) Snapshot(d, "warning-dialog-ok-alone");
      // Enter presses the default button, which gives IDOK even when the OK button has been moved
      // to the middle.
      m_desktop->Key(VK_RETURN);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
  }
}

TEST_F(WarningDialog, KeepsTheCheckBoxForTheCallerAndACaptionTextWins) {
  BCWarningDialog dialog(nullptr, 61515, 61517, 26, 0, FALSE, FALSE);
  // Set before DoModal. It takes the place of the string that id 61515 would load, which is "Sleep
  // Mode" in the test above.
  dialog.SetCaptionText("Über den Schlaf");
  m_desktop->OnModal(IDD_WARNING, [&](HWND d) {
    char caption[64] = "";
    GetWindowText(d, caption, sizeof caption);
    EXPECT_STREQ(caption, "Über den Schlaf");
    // Ticks the box before OK. The dialog copies its state into m_dontShowAgain, where the caller
    // can still read it after the window is gone.
    ClickControl(d, IDC_DONT_SHOW);
    ClickControl(d, IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.m_dontShowAgain, 1);
}

// A dialog's activation counts it among the owner's open dialogs; the
// warning's does not.
TEST_F(WarningDialog, IsNotCountedInTheUsageStatistics) {
  constexpr int kDialogActivity = 3;
  BCOwner owner(1001);
  // Points a global at a local object, so it has to be set back to null before this test returns.
  g_CurrentOwner = &owner;
  // Starts at -1 so that a handler that did not run cannot be mistaken for a count of 0.
  int whileWarning = -1;
  int whileChoice = -1;
  BCWarningDialog warning(&owner, 61515, 61516, -1, 0, FALSE, FALSE);
  m_desktop->OnModal(IDD_WARNING, [&](HWND) {
    // The count changes with the dialog's activation, so waiting messages are handled before it is
    // read.
    m_desktop->Pump();
    whileWarning = g_ActivityWindows[kDialogActivity].GetCount();
    m_desktop->Key(VK_RETURN);
  });
  EXPECT_EQ(warning.DoModal(), IDOK);
  BCChoiceDialog choice(&owner, "Choose", "Which?", "One", nullptr, nullptr, nullptr);
  m_desktop->OnModal(IDD_CHOICE, [&](HWND) {
    m_desktop->Pump();
    whileChoice = g_ActivityWindows[kDialogActivity].GetCount();
    m_desktop->Key(VK_RETURN);
  });
  // Enter presses the first button, whose answer is 1 and not IDOK by name.
  EXPECT_EQ(choice.DoModal(), 1);
  g_CurrentOwner = nullptr;
  EXPECT_EQ(whileWarning, 0);
  EXPECT_EQ(whileChoice, 1) << "another dialog is counted";
}

// The controller's warning: OK hands the box back; Esc ends with 0, which
// the controller takes as Cancel, and leaves the caller's box alone.
TEST_F(WarningDialog, TheControllersWarningAnswersThroughTheWindowTable) {
  // A default-built table is put in place first, so the entries that InstallUiDialogs sets are
  // what makes the two calls below work.
  BCUiDialogOps least;
  ScopedOps<BCUiDialogOps, InstallUiDialogOps> fresh(least);
  InstallUiDialogs();
  // Neither 0 nor 1, so a box value written by mistake on Esc would show up.
  int dontShowAgain = 7;
  m_desktop->OnModal(IDD_WARNING, [&](HWND d) {
    EXPECT_TRUE(m_desktop->Control(d, IDC_DONT_SHOW).visible);
    m_desktop->Key(VK_ESCAPE);
  });
  // The third argument decides whether the check box is shown: 1 here shows it, the 0 in the
  // second call hides it.
  EXPECT_EQ(RunWarningDialog(61515, 61516, 1, &dontShowAgain), 0);
  EXPECT_EQ(dontShowAgain, 7);
  m_desktop->OnModal(IDD_WARNING, [&](HWND d) {
    EXPECT_FALSE(m_desktop->Control(d, IDC_DONT_SHOW).visible) << "no box when the warning is off";
    m_desktop->Key(VK_RETURN);
  });
  EXPECT_EQ(RunWarningDialog(61515, 61517, 0, &dontShowAgain), IDOK);
  // OK writes the state of the box even when it is hidden. It was not ticked, so the 7 becomes 0.
  EXPECT_EQ(dontShowAgain, 0);
}

// ---- BCTextDialog -----------------------------------------------------------

class TextDialog : public ModelessFixture {};

TEST_F(TextDialog, AnEditableOneTrimsItsTextAndKeepsToItsLimit) {
  // The second argument is the limit in bytes; a value above 0 makes the text editable and 0 makes
  // it read-only.
  BCTextDialog dialog(nullptr, 8, 61515, 61516, "", -1);
  m_desktop->OnModal(IDD_TEXT, [&](HWND d) {
    EXPECT_EQ(m_desktop->Control(d, IDC_TEXT_LABEL).text,
              "There are unread events waiting for you. Go to sleep mode anyway?");
    // Puts the focus into the edit, because typed text goes to the focused window.
    ClickControl(d, IDC_TEXT);
    m_desktop->Type("  ñandú und mehr");  // "ú" no longer fits whole into 8 bytes
    ClickControl(d, IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // Blanks count against the limit before they are trimmed. Two blanks, the two bytes of "ñ" and
  // "and" make 7, so the two bytes of "ú" would reach 9. Without the blanks "ñandú" is 7 bytes and
  // would have fitted.
  EXPECT_STREQ(static_cast<const char*>(dialog.m_text), "ñand");
}

TEST_F(TextDialog, AReadOnlyModalOneEndsWithOk) {
  // The same id is passed for the caption and the label.
  BCTextDialog dialog(nullptr, 0, 61296, 61296, "Line one\r\nLine two", -1);
  m_desktop->OnModal(IDD_TEXT, [&](HWND d) {
    ClickControl(d, IDC_TEXT);
    m_desktop->Type("typed");
    EXPECT_EQ(m_desktop->Control(d, IDC_TEXT).text, "Line one\r\nLine two") << "read-only";
    char caption[64] = "";
    GetWindowText(d, caption, sizeof caption);
    EXPECT_STREQ(caption, "No Network Connection");
    Snapshot(d, "text-dialog");
    ClickControl(d, IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
}

TEST_F(TextDialog, AReadOnlyModelessOneClosesThroughItsContextsRegistry) {
  BCContact contact(KIND_LISTED_ONLINE, 4711u, "Ann");
  ExpectClosedThroughRegistry(contact, new BCTextDialog(&contact, 0, 61296, 61296, "An older version", -1), IDD_TEXT,
                              IDOK);
}

// The counterpart to the registry test: it has a context, but nobody entered it into that
// context's registry, so OK finds nothing to close.
TEST_F(TextDialog, AModelessOneNotInItsContextsRegistryStaysOpen) {
  BCContact contact(KIND_LISTED_ONLINE, 4711u, "Ann");
  HWND hwnd = OpenAndPress(new BCTextDialog(&contact, 0, 61296, 61296, "Not registered", -1), IDD_TEXT, IDOK);
  EXPECT_TRUE(IsWindow(hwnd));
  // The button left the window open, so the test has to destroy it itself and let the remaining
  // messages run.
  DestroyWindow(hwnd);
  m_desktop->Pump();
}

// The older-version note the launchers open for a user: a new read-only
// text dialog each time, shown.
std::vector<CWnd*> g_madeNotes;
// Makes the real dialog and remembers it. The table holds plain function pointers, which cannot
// capture anything, hence the global list.
CWnd* RecordTextDialog(BCContact* context, int limit, int captionId, int labelId, const char* text, int picture) {
  CWnd* note = smalldialogs::MakeTextDialog(context, limit, captionId, labelId, text, picture);
  g_madeNotes.push_back(note);
  return note;
}

TEST_F(TextDialog, TheOlderVersionNoteIsAReadOnlyTextDialog) {
  // Keeps the table that was in place, to be put back at the end.
  BCUiDialogOps previous = InstallUiDialogs();
  ASSERT_EQ(UiDialogOps().MakeTextDialog, &smalldialogs::MakeTextDialog);
  // A copy of the installed table with one entry exchanged, so the launcher still reaches the real
  // dialog code through the recorder.
  BCUiDialogOps recording = UiDialogOps();
  recording.MakeTextDialog = &RecordTextDialog;
  InstallUiDialogOps(recording);
  g_madeNotes.clear();
  BCContact contact(KIND_LISTED_ONLINE, 4711u, "Ann");
  ASSERT_EQ(ShowOlderVersionNote(&contact), 1);
  ASSERT_EQ(ShowOlderVersionNote(&contact), 1);
  ASSERT_EQ(g_madeNotes.size(), 2u) << "a new note each time";
  m_desktop->Pump();
  for (CWnd* made : g_madeNotes) {
    // Gives null when the launcher made some other kind of window, and the assertion then stops
    // before the pointer is used.
    auto* note = dynamic_cast<BCTextDialog*>(made);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->GetContext(), nullptr) << "no registry holds it: it closes by itself";
    EXPECT_EQ(note->m_limit, 0);
    EXPECT_TRUE(note->IsWindowVisible());
  }
  HWND top = g_madeNotes.back()->m_hWnd;  // the newer lies on top
  const std::string shown = m_desktop->Control(top, IDC_TEXT).text;
  EXPECT_EQ(shown, platform::FindString(61497)) << "the note shows its text";
  ClickControl(top, IDC_TEXT);
  m_desktop->Type("typed");
  EXPECT_EQ(m_desktop->Control(top, IDC_TEXT).text, shown) << "read-only";
  // The launcher hands the notes to nobody who would close them here, so the test destroys both
  // before the old table returns.
  for (CWnd* made : g_madeNotes) made->DestroyWindow();
  InstallUiDialogOps(previous);
}

// ---- BCLinkTextDialog -------------------------------------------------------

int g_browserAnswer = 0;
// Written by the fake browser and cleared in SetUp, so one test's address cannot satisfy the next.
std::string g_openedUrl;
// Replaces the real browser start: it notes the address and gives the answer the current row asks
// for.
int FakeOpenUrl(const char* url) {
  g_openedUrl = url;
  return g_browserAnswer;
}

class LinkTextDialog : public Fixture {
 protected:
  // The base fixture comes first and the fake is installed on top of it; TearDown undoes the two
  // in the opposite order.
  void SetUp() override {
    Fixture::SetUp();
    g_openedUrl.clear();
    BCDesktopOps fake;
    fake.OpenUrl = &FakeOpenUrl;
    services_ = std::make_unique<ScopedOps<BCDesktopOps, InstallDesktopOps>>(fake);
  }
  void TearDown() override {
    services_.reset();
    Fixture::TearDown();
  }
  // Held by pointer so that TearDown can end the installation before the base fixture is taken
  // down, and not later when members are destroyed.
  std::unique_ptr<ScopedOps<BCDesktopOps, InstallDesktopOps>> services_;
};

struct LinkRow {
  const char* name;
  int browserAnswer;
  // Whether an error box is expected: 1 from the browser means success, while both 0 and -1 lead
  // to the box.
  bool box;
};

const LinkRow kLinkRows[] = {
    {"the browser opens it", 1, false},
    {"the browser fails", 0, true},
    {"no conversation with a browser", -1, true},
};

TEST_F(LinkTextDialog, TheLinkOpensInTheBrowserOrBox61263Says) {
  for (const LinkRow& row : kLinkRows) {
    SCOPED_TRACE(row.name);
    g_browserAnswer = row.browserAnswer;
    BCLinkTextDialog dialog(nullptr, "Network", "Have a look at the network page.", "View Network Status",
                            "https://status.example/ü", -1, 0);
    std::string boxText;
    if (row.box)
      m_desktop->OnModal(0, [&](HWND box) {
        // Read while the box is still open, as its text is gone once EndDialog takes effect.
        boxText = m_desktop->WindowTree();
        EndDialog(box, IDOK);
      });
    m_desktop->OnModal(IDD_LINK_TEXT, [&](HWND d) {
      EXPECT_EQ(m_desktop->Control(d, IDC_LINK).text, "View Network Status");
      EXPECT_EQ(m_desktop->Control(d, IDC_LINK_TEXT).text, "Have a look at the network page.");
      if (!row.box) Snapshot(d, "link-text-dialog");
      // When the browser fails, the box opens within this click, and its handler, registered
      // before the dialog was run, ends it. The next line then finds the link dialog still open.
      ClickControl(d, IDC_LINK);
      EXPECT_TRUE(IsWindowVisible(d)) << "the link leaves the dialog open";
      ClickControl(d, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // The address must arrive unchanged, with its non-ASCII letter neither escaped nor dropped.
    EXPECT_EQ(g_openedUrl, "https://status.example/ü");
    if (row.box) {
      EXPECT_NE(boxText.find("The web browser could not be started."), std::string::npos) << boxText;
    }
  }
}

TEST_F(LinkTextDialog, TheControllersLinkTextLoadsItsStrings) {
  BCUiDialogOps least;
  ScopedOps<BCUiDialogOps, InstallUiDialogOps> fresh(least);
  InstallUiDialogs();
  m_desktop->OnModal(IDD_LINK_TEXT, [&](HWND d) {
    char caption[64] = "";
    GetWindowText(d, caption, sizeof caption);
    EXPECT_STREQ(caption, "No Network Connection");
    EXPECT_EQ(m_desktop->Control(d, IDC_LINK_TEXT).text,
              "The server could not be reached. Please check your Internet connection settings and try again.");
    m_desktop->Key(VK_ESCAPE);
  });
  // Caption and text are passed as string ids and loaded, while the link's label and address are
  // passed as plain text. Esc gives 0.
  EXPECT_EQ(RunLinkTextDialog(61296, 61297, "View Network Status", "https://status.example/"), 0);
}

// ---- BCInputDialog ----------------------------------------------------------

struct InputRow {
  const char* name;
  const char* typed;
  // A piece of the message the box must contain. It can end before the list of characters, since
  // the text is searched for and not compared whole.
  const char* refusal;  // null: accepted
  const char* accepted;
};

// The blanks rows show that trimming comes before the check: four blanks are refused as empty, not
// taken as a name. Blanks inside a name are kept.
const InputRow kInputRows[] = {
    {"a name with spaces", "  Мои файлы 2", nullptr, "Мои файлы 2"},
    {"empty", "", "You must type a filename", nullptr},
    {"only blanks", "    ", "You must type a filename", nullptr},
    {"a slash", "a/b", "A filename cannot contain any of the following characters: ", nullptr},
    {"a colon after blanks", "  c:d", "A filename cannot contain any of the following characters: ", nullptr},
};

class InputDialog : public Fixture {};

TEST_F(InputDialog, AcceptsOnlyAFileNameWithoutItsLeadingBlanks) {
  for (const InputRow& row : kInputRows) {
    SCOPED_TRACE(row.name);
    BCInputDialog dialog(nullptr, "Create Dir", "Enter directory name");
    std::string boxText;
    // The box handler is registered just for refused rows; an accepted name is expected to open no
    // box.
    if (row.refusal)
      m_desktop->OnModal(0, [&](HWND box) {
        boxText = m_desktop->WindowTree();
        EndDialog(box, IDOK);
      });
    m_desktop->OnModal(IDD_INPUT, [&](HWND d) {
      EXPECT_EQ(m_desktop->Control(d, IDC_INPUT_PROMPT).text, "Enter directory name");
      // Typed without a click first, so this also relies on the edit having the focus when the
      // dialog opens.
      m_desktop->Type(row.typed);
      if (!row.refusal) Snapshot(d, "input-dialog");
      m_desktop->Key(VK_RETURN);
      if (row.refusal) {
        EXPECT_TRUE(IsWindowVisible(d)) << "a refused text leaves the dialog open";
        // The refused dialog is still running, so Esc is needed to end it. That is why these rows
        // expect 0.
        m_desktop->Key(VK_ESCAPE);
      }
    });
    const INT_PTR result = dialog.DoModal();
    if (row.refusal) {
      EXPECT_EQ(result, 0);
      EXPECT_NE(boxText.find(row.refusal), std::string::npos) << boxText;
    } else {
      EXPECT_EQ(result, IDOK);
      EXPECT_STREQ(static_cast<const char*>(dialog.m_text), row.accepted);
    }
  }
}

TEST_F(InputDialog, ShowsItsInitialTextAndCaption) {
  // This form takes the initial text first; null for the caption and the prompt must give empty
  // strings.
  BCInputDialog dialog("old name", nullptr, nullptr);
  m_desktop->OnModal(IDD_INPUT, [&](HWND d) {
    // Filled with "x" beforehand, so the empty caption below is known to have been written by
    // GetWindowText.
    char caption[16] = "x";
    GetWindowText(d, caption, sizeof caption);
    EXPECT_STREQ(caption, "");
    EXPECT_EQ(m_desktop->Control(d, IDC_INPUT_TEXT).text, "old name");
    EXPECT_EQ(m_desktop->Control(d, IDC_INPUT_PROMPT).text, "");
    m_desktop->Key(VK_RETURN);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_STREQ(static_cast<const char*>(dialog.m_text), "old name");
}

}  // namespace
