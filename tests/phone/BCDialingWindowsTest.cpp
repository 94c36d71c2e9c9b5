// The dialing and phone details windows on the headless desktop: the
// number to dial (the same rule as the contact menu's quick dial), the
// phone-field checks, the "Empty" slots, a retrieval's answer, and both
// windows drawn at 96 and 192 dots per inch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/BCRequests.h"
#include "core/seams/BCLaunch.h"
#include "core/seams/BCPhoneBookLaunchers.h"
#include "core/seams/BCPhoneBookSeam.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCListItem.h"
#include "data/BCOwner.h"
#include "phone/BCDialingDialog.h"
#include "phone/BCPhoneDetailsDialog.h"
#include "platform/ctl/WinControls.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/gdi/WinGdi.h"
#include "resources/ids.h"
#include "support/ScopedOps.h"
#include "ui/DialogFixture.h"

namespace {

using uitest::DialogFixture;

// Global because the phone-book seam takes a plain function, which cannot capture the fixture.
// SetUp clears it for each test.
std::vector<std::string> g_dialled;

int RecordDial(const char* dial) {
  g_dialled.emplace_back(dial);
  return 1;
}

// A control that does not exist also gives "", so comparing with an empty text does not prove that
// the control is there.
std::string Text(HWND dialog, int id) {
  char text[256] = {};
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

std::vector<std::string> Entries(HWND combo) {
  std::vector<std::string> out;
  const auto n = static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    // CB_GETLBTEXT takes no buffer size, so an entry must fit into 63 characters and the
    // terminator.
    char text[64] = {};
    SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    out.push_back(text);
  }
  return out;
}

// Goes straight to the dialog, so the handler runs even when the button is disabled; tests check
// the enabled state separately.
void Press(HWND dialog, int id) { SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

void Type(HWND dialog, int id, const char* text) {
  SetDlgItemText(dialog, id, text);
  // The change notice is sent explicitly, so the dialog's handler runs whether or not setting the
  // text has already notified it.
  SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

BCPhoneLocation* Location(const char* name, const char* country, const char* area, const char* number, int current,
                          int manual = 0) {
  // The constructor takes the area and number before the country, while this helper takes the
  // country first. All are plain strings, so a mix-up would compile without a word.
  return new BCPhoneLocation(name, area, number, country, nullptr, nullptr, nullptr, current, manual, nullptr);
}

class DialingWindows : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    g_dialled.clear();
    // The global points into the fixture, so TearDown clears it before the owner is destroyed.
    g_CurrentOwner = &m_owner;
    m_user.m_protocolVersion = 7;
  }
  void TearDown() override {
    // The handlers capture locals of the test body by reference, so none may stay installed once
    // the body has ended.
    platform::SetMessageBoxHandler(nullptr);
    g_CurrentOwner = nullptr;
    m_user.m_phoneLocations.DeleteLocations();
    DialogFixture::TearDown();
  }
  // In the user's registry, as the launchers put it, so that it closes
  // through the registry.
  HWND Open(BCDialog* dialog, UINT templateId) {
    // The template also selects the registry kind: whatever is not the dialing template is
    // registered as the phone details window.
    m_user.m_windows.Add(dialog, templateId == IDD_DIALING ? WK_DIAL_COMMAND : WK_PHONE_DETAILS, KEY_NONE, 0);
    HWND window = Show(dialog, templateId);
    EXPECT_NE(window, nullptr);
    return window;
  }
  void Close(HWND window) {
    SendMessage(window, WM_CLOSE, 0, 0);
    // Pumped before the check, so that a window which goes away through a posted message counts as
    // closed too.
    m_desktop->Pump();
    EXPECT_FALSE(IsWindow(window));
  }
  ScopedOps<BCPhoneBookOps, InstallPhoneBookOps> m_ops{BCPhoneBookOps{RecordDial}};
  BCOwner m_owner{1001};
  BCContact m_user{KIND_LISTED_ONLINE, 2001, "Ann"};
};

// One table, through the dialing window and through the contact menu's
// quick dial: the owner in area 212 of "USA" (or without a location).
TEST_F(DialingWindows, TheNumberToDialIsTheSameInTheWindowAndTheQuickDial) {
  struct Row {
    const char* name;
    bool ownerHasLocation;
    const char* local;
    const char* longDistance;
    const char* international;
    const char* country;
    const char* area;
    const char* number;
    const char* dial;
  };
  // The owner's current location decides the form. The same country and area gives the local
  // prefix and the number, 9-5551234; another area gives the long-distance prefix and the area,
  // 1-718-5551234; another country gives the international prefix, the country code and the area
  // without one leading 0, so 020 becomes 20 and 0020 becomes 020. A blank or empty part drops out
  // together with its hyphen. Without a current location of the owner there is nothing to compare
  // with, and the bare number is dialled.
  const Row rows[] = {
      {"local", true, "9", "1", "011", "USA", "212", "5551234", "9-5551234"},
      {"long distance", true, "9", "1", "011", "USA", "718", "5551234", "1-718-5551234"},
      {"international", true, "9", "1", "011", "United Kingdom", "020", "7946000", "011-44-20-7946000"},
      {"a blank local prefix", true, " ", "1", "011", "USA", "212", "5551234", "5551234"},
      {"an empty local prefix", true, "", "1", "011", "USA", "212", "5551234", "5551234"},
      {"a blank long-distance prefix", true, "9", " ", "011", "USA", "718", "5551234", "718-5551234"},
      {"a blank international prefix", true, "9", "1", " ", "United Kingdom", "020", "7946000", "44-20-7946000"},
      {"abroad without an area code", true, "9", "1", "011", "United Kingdom", "", "7946000", "011-44-7946000"},
      {"abroad with a blank area code", true, "9", "1", "011", "United Kingdom", " ", "7946000", "011-44-7946000"},
      {"only one leading 0 goes", true, "9", "1", "011", "United Kingdom", "0020", "7946000", "011-44-020-7946000"},
      {"no current location of the owner", false, "9", "1", "011", "United Kingdom", "020", "7946000", "7946000"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Both lists are emptied for each row, so that the row's own locations are the only ones the
    // rule can find.
    m_owner.m_phoneLocationList.DeleteLocations();
    if (row.ownerHasLocation) m_owner.m_phoneLocationList.Add(Location("Office", "USA", "212", "5550100", 1));
    m_owner.SetLocalDialPrefix(row.local);
    m_owner.SetLongDistancePrefix(row.longDistance);
    m_owner.SetInternationalPrefix(row.international);
    m_user.m_phoneLocations.DeleteLocations();
    m_user.m_phoneLocations.Add(Location("Home", row.country, row.area, row.number, 1));
    g_dialled.clear();
    // The quick dial records the first entry and the window's Dial button the second, so the
    // comparison below covers both ways and their order.
    EXPECT_EQ(DialPhoneEntry(33568, &m_user), 1);
    HWND window = Open(new BCDialingDialog(&m_user), IDD_DIALING);
    EXPECT_EQ(Text(window, IDC_DIALING_DIAL_TEXT), row.dial);
    Press(window, IDC_DIALING_DIAL);
    EXPECT_EQ(g_dialled, (std::vector<std::string>{row.dial, row.dial}));
    Close(window);
  }
  // TearDown empties only the user's list, so a test that fills the owner's list empties it
  // itself.
  m_owner.m_phoneLocationList.DeleteLocations();
}

TEST_F(DialingWindows, TheDialingWindowDialsWhatTheOwnerTypedAndShowsTheChosenLocation) {
  m_owner.m_phoneLocationList.Add(Location("Office", "USA", "212", "5550100", 1));
  m_owner.SetLocalDialPrefix("9");
  m_owner.SetLongDistancePrefix("1");
  // Neither location is marked current: the last location then reads "Unknown", while the fields
  // still show the first entry.
  m_user.m_phoneLocations.Add(Location("Home", "USA", "212", "5551234", 0));
  m_user.m_phoneLocations.Add(Location("Cabin", "USA", "718", "5559876", 0));
  m_user.SetNick("");
  HWND window = Open(new BCDialingDialog(&m_user), IDD_DIALING);
  EXPECT_EQ(Text(window, IDC_DIALING_LAST_LOCATION), "Unknown") << "no current location";
  EXPECT_EQ(Text(window, IDC_DIALING_NICK), "Not Entered");
  EXPECT_EQ(Text(window, IDC_DIALING_EMAIL), "N\\A");
  EXPECT_EQ(Text(window, IDC_DIALING_UPDATED), "(Last Updated:\n\nNever)");
  EXPECT_EQ(Text(window, IDC_DIALING_NUMBER), "5551234");
  SendDlgItemMessage(window, IDC_DIALING_LOCATION, CB_SETCURSEL, 1, 0);
  // CB_SETCURSEL does not notify the parent, so the selection change is sent by hand; without it
  // the fields would keep the first location.
  SendMessage(window, WM_COMMAND, MAKEWPARAM(IDC_DIALING_LOCATION, CBN_SELCHANGE), 0);
  EXPECT_EQ(Text(window, IDC_DIALING_AREA_CODE), "718");
  // Area 718 differs from the owner's 212, so the long-distance form with prefix 1 applies.
  EXPECT_EQ(Text(window, IDC_DIALING_DIAL_TEXT), "1-718-5559876");
  // Differs from the computed number, so the record shows whether Dial reads the edit or works the
  // number out again.
  SetDlgItemText(window, IDC_DIALING_DIAL_TEXT, "5559876");
  Press(window, IDC_DIALING_DIAL);
  EXPECT_EQ(g_dialled, (std::vector<std::string>{"5559876"})) << "the edit as it stands";
  Close(window);
  // Emptied between two windows, so the second one opens on a user without any location.
  m_user.m_phoneLocations.DeleteLocations();
  window = Open(new BCDialingDialog(&m_user), IDD_DIALING);
  EXPECT_EQ(Text(window, IDC_DIALING_LOCATION), "No Entries");
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, IDC_DIALING_LOCATION)));
  Close(window);
  m_owner.m_phoneLocationList.DeleteLocations();
}

TEST_F(DialingWindows, TwoManualEntriesLeaveFourEmptySlots) {
  m_user.m_phoneLocations.Add(Location("* Desk", "USA", "212", "5551234", 0, 1));
  m_user.m_phoneLocations.Add(Location("Home", "USA", "212", "5550000", 1));
  m_user.m_phoneLocations.Add(Location("* Car", "USA", "718", "5559876", 0, 1));
  HWND window = Open(new BCPhoneDetailsDialog(&m_user), IDD_PHONE_DETAILS);
  // There are six places for manual entries, and the two in use leave four. "Home" was received
  // and takes none of them, so the list has seven lines.
  EXPECT_EQ(Entries(GetDlgItem(window, IDC_DETAILS_LOCATION)),
            (std::vector<std::string>{"* Desk", "Home", "* Car", "Empty", "Empty", "Empty", "Empty"}));
  // "Home" is second in the list, so this shows that the current mark and not the position picks
  // the entry shown at first.
  EXPECT_EQ(Text(window, IDC_DETAILS_NUMBER), "5550000") << "the current location";
  EXPECT_EQ(Text(window, IDC_DETAILS_STATUS), "Ready");
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, IDC_DETAILS_SAVE)));
  Close(window);
}

// Each field is checked before anything is stored; the first failure names
// its field.
TEST_F(DialingWindows, SaveChecksThePhoneFieldsFirst) {
  struct Row {
    const char* area;
    const char* number;
    const char* extension;
    const char* refusal;  // null: saved
  };
  // Digits, hyphens, commas, blanks, # and * pass, while a slash or a letter does not. Six
  // characters are too many for an area code or an extension, and sixteen for a number. In the
  // last row both the area and the number are wrong and the message names the area, which shows
  // the order of the checks.
  const Row rows[] = {
      {"212", "5551234", "12", nullptr},
      {"212", "555-1234,#*", "", nullptr},
      {"123456", "5551234", "", "The field Area Code is too long"},
      {"212", "1234567890123456", "", "The field Phone Number is too long"},
      {"212", "555 1234", "", nullptr},
      {"212", "555/1234", "", "The field Phone Number is not a valid phone number"},
      {"212", "5551234", "123456", "The field Extension is too long"},
      {"21a", "5551234x", "", "The field Area Code is not a valid phone number"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.number);
    m_user.m_phoneLocations.DeleteLocations();
    m_user.m_phoneLocations.Add(Location("Home", "USA", "718", "5550000", 1));
    // Stays empty when no box appears, so a saved row also proves that saving says nothing.
    std::string said;
    platform::SetMessageBoxHandler([&](const char* text, const char*, UINT) {
      said = text;
      return IDOK;
    });
    HWND window = Open(new BCPhoneDetailsDialog(&m_user), IDD_PHONE_DETAILS);
    Type(window, IDC_DETAILS_AREA_CODE, row.area);
    Type(window, IDC_DETAILS_NUMBER, row.number);
    Type(window, IDC_DETAILS_EXTENSION, row.extension);
    Press(window, IDC_DETAILS_SAVE);
    // Looked up after Save, so that it is the entry as the list now holds it. The next row deletes
    // it.
    const BCPhoneLocation* home = m_user.m_phoneLocations.GetLocation(0);
    if (row.refusal) {
      EXPECT_EQ(said, row.refusal);
      // No row uses the number 5550000, so a partial save would show here: with the area 123456
      // refused, even the valid number beside it must not be stored.
      EXPECT_STREQ(home->m_number, "5550000") << "nothing saved";
    } else {
      EXPECT_EQ(said, "");
      EXPECT_STREQ(home->m_number, row.number);
      EXPECT_STREQ(home->m_areaCode, row.area);
      EXPECT_STREQ(home->m_location, "Home") << "a received location keeps its name";
    }
    Close(window);
  }
}

// A retrieval's answer keeps the owner's manual entries and replaces the
// others by the received ones.
TEST_F(DialingWindows, ARetrievalKeepsTheManualEntriesAndReplacesTheOthers) {
  // Current but not manual, so it has to go, while the two manual entries stay in their order
  // ahead of the received one.
  m_user.m_phoneLocations.Add(Location("Old", "USA", "212", "5550000", 1));
  m_user.m_phoneLocations.Add(Location("* Desk", "USA", "212", "5551234", 0, 1));
  m_user.m_phoneLocations.Add(Location("* Car", "USA", "212", "5559876", 0, 1));
  std::vector<std::string> boxes;
  platform::SetMessageBoxHandler([&](const char* text, const char*, UINT) {
    boxes.emplace_back(text);
    return IDOK;
  });
  HWND window = Open(new BCDialingDialog(&m_user), IDD_DIALING);
  // Not deleted here: the reply goes to the window with the message.
  auto* reply = new BCPhoneDetailsReplyEvent;
  reply->m_result = 0;
  // Result 0 with at least one location is a success; the same result with an empty list is
  // reported as "No phone details available." in a later test.
  reply->m_locations.Add(Location("Beach", "USA", "305", "5554444", 1));
  // SendMessage returns only after the window has handled the answer, so the list and the fields
  // can be checked at once.
  SendMessage(window, WM_PEER_REPLY, 0, reinterpret_cast<LPARAM>(reply));
  std::vector<std::string> names;
  for (int i = 0; i < m_user.m_phoneLocations.GetCount(); ++i) names.emplace_back(m_user.m_phoneLocations.GetLocation(i)->m_location);
  EXPECT_EQ(names, (std::vector<std::string>{"* Desk", "* Car", "Beach"}));
  EXPECT_EQ(boxes, (std::vector<std::string>{"Phone details retrieved successfully."}));
  // The received location is marked current, so the window moves to it although it is the last of
  // three.
  EXPECT_EQ(Text(window, IDC_DIALING_LAST_LOCATION), "Beach");
  EXPECT_EQ(Text(window, IDC_DIALING_NUMBER), "5554444");
  EXPECT_NE(m_user.m_phoneDetailsTime, 0);
  // The line break falls after "Last" once there is a time, whereas a user never updated shows
  // "(Last Updated:" on one line.
  EXPECT_NE(Text(window, IDC_DIALING_UPDATED).find("Last\nUpdated:\n"), std::string::npos);
  Close(window);
}

TEST_F(DialingWindows, BothWindowsShowWholeAtEitherResolution) {
  m_owner.m_phoneLocationList.Add(Location("Office", "USA", "212", "5550100", 1));
  m_owner.SetLocalDialPrefix("9");
  m_owner.SetLongDistancePrefix("1");
  m_owner.SetInternationalPrefix("011");
  m_user.m_phoneLocations.Add(Location("London office", "United Kingdom", "020", "7946000", 1));
  m_user.m_phoneLocations.Add(Location("* Desk", "USA", "718", "5551234", 0, 1));
  m_user.SetNick("Ann");
  m_user.SetEmail("ann@example.org");
  for (int dpi : {96, 192}) {
    SCOPED_TRACE(dpi);
    // Set before the window is opened, so each window is laid out for the resolution under test.
    platform::SetDisplayDpi(dpi);
    for (const bool dialing : {true, false}) {
      HWND window = dialing ? Open(new BCDialingDialog(&m_user), IDD_DIALING)
                            : Open(new BCPhoneDetailsDialog(&m_user), IDD_PHONE_DETAILS);
      RECT client{};
      GetClientRect(window, &client);
      for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r{};
        GetWindowRect(child, &r);
        // The rectangle is passed as two points, turning screen coordinates into the window's
        // client coordinates. Only then can its right and bottom be compared with the client area,
        // which starts at 0, 0.
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_LE(r.right, client.right) << GetDlgCtrlID(child);
        EXPECT_LE(r.bottom, client.bottom) << GetDlgCtrlID(child);
      }
      // At the screen's corner, so that the picture holds the whole window.
      SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      m_desktop->Pump();
      // Gives a separate picture for each pair, such as dialing-window.png at 96 and
      // phone-details-192.png at 192.
      const std::string name = std::string(dialing ? "dialing-window" : "phone-details") + (dpi == 96 ? ".png" : "-192.png");
      m_desktop->Snapshot(window, SnapshotPath(name.c_str()));
      Close(window);
    }
  }
  // The resolution is not part of the fixture, so it is put back for the tests that follow.
  platform::SetDisplayDpi(96);
  m_owner.m_phoneLocationList.DeleteLocations();
}

}  // namespace

namespace {

// The phone details window after an answer: whether it is still open (it
// waits for a second answer after a busy notice that asked again) and what
// the owner was told.
TEST_F(DialingWindows, ThePhoneDetailsWindowClosesAfterAnAnswerUnlessItAskedAgain) {
  struct Row {
    const char* name;
    int status;
    int noticeButton;  // 0: no status notice shown
    bool open;
    DWORD flags;
  };
  // The window stays open only when the notice led to a second request, or when the answer was a
  // retrieval. For status 9 both the third button and OK ask again, and Cancel gives up. For
  // status 10 the third button is disabled, so the handler below falls back to Cancel and the
  // window closes.
  const Row rows[] = {
      {"refused", 1, 0, false, 0},
      {"away, the notice closed", 4, IDCANCEL, false, STATUS_AWAY},
      {"not available, the notice closed", 14, IDCANCEL, false, STATUS_NA},
      {"occupied, then urgent", 9, IDC_STATUS_THIRD, true, 0},
      {"occupied, then to the contact list", 9, IDOK, true, 0},
      {"occupied, then cancelled", 9, IDCANCEL, false, 0},
      {"do not disturb, then to the contact list", 10, IDOK, true, 0},
      {"do not disturb: no urgent choice", 10, IDC_STATUS_THIRD, false, 0},
      {"retrieved", 0, 0, true, 0},
  };
  // The handler is made once for all rows and reads the row through this pointer, so it must be
  // set before a notice can appear.
  const Row* current = nullptr;
  int notices = 0;
  // A modal's handler answers it once.
  auto answerNotice = [&](HWND notice) {
    ++notices;
    // A disabled button could still be triggered by a sent command, so its state is checked first,
    // as an owner could not press it.
    const int id = IsWindowEnabled(GetDlgItem(notice, current->noticeButton)) ? current->noticeButton : IDCANCEL;
    SendMessage(notice, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
  };
  std::vector<std::string> boxes;
  platform::SetMessageBoxHandler([&](const char* text, const char*, UINT) {
    boxes.emplace_back(text);
    return IDOK;
  });
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    current = &row;
    notices = 0;
    boxes.clear();
    // Cleared so that an away mark left by one row cannot satisfy or spoil the next.
    m_user.m_statusFlags = 0;
    // Installed only where a notice is due and anew for each row, since one installation answers
    // one notice. An unused one could answer a later row's notice instead.
    if (row.noticeButton) m_desktop->OnModal(IDD_STATUS_NOTICE, answerNotice);
    HWND window = Open(new BCPhoneDetailsDialog(&m_user), IDD_PHONE_DETAILS);
    auto* reply = new BCPhoneDetailsReplyEvent;
    reply->m_result = row.status;
    // The same text serves as the refusal shown in a box and as the busy message kept for the
    // user. No location is added, which is why the row with status 0 ends in "No phone details
    // available."
    reply->SetText("busy here");
    SendMessage(window, WM_PEER_REPLY, 0, reinterpret_cast<LPARAM>(reply));
    // Lets a closing window finish before its existence is checked.
    m_desktop->Pump();
    EXPECT_EQ(IsWindow(window) != FALSE, row.open);
    EXPECT_EQ(notices, row.noticeButton ? 1 : 0);
    EXPECT_EQ(m_user.m_statusFlags & (STATUS_AWAY | STATUS_NA), row.flags);
    if (row.status == 1) {
      EXPECT_EQ(boxes, (std::vector<std::string>{"busy here"}));
    }
    if (row.status == 0) {
      EXPECT_EQ(boxes, (std::vector<std::string>{"No phone details available."}));
    }
    if (row.open && row.status != 0) {
      // Update stays disabled while the second request is out, so the owner cannot start a third
      // beside it.
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, IDC_DETAILS_UPDATE))) << "waiting for the second answer";
    }
    if (IsWindow(window)) Close(window);
  }
  EXPECT_STREQ(m_user.m_dndReply, "busy here");
}

}  // namespace

namespace {

// Save into an "Empty" slot asks for a name and makes a manual entry;
// Delete asks first; Close fills the user's dialing window again.
TEST_F(DialingWindows, AManualEntryIsNamedSavedDeletedAndTheDialingWindowRefreshed) {
  m_user.m_phoneLocations.Add(Location("Home", "USA", "212", "5550000", 1));
  // Opened before the details window and left open, because the last step checks that closing the
  // details fills it again.
  HWND dialing = Open(new BCDialingDialog(&m_user), IDD_DIALING);
  HWND window = Open(new BCPhoneDetailsDialog(&m_user), IDD_PHONE_DETAILS);
  HWND combo = GetDlgItem(window, IDC_DETAILS_LOCATION);
  // Index 1 is the first "Empty" line, right after the only location, "Home".
  SendMessage(combo, CB_SETCURSEL, 1, 0);
  SendMessage(window, WM_COMMAND, MAKEWPARAM(IDC_DETAILS_LOCATION, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
  EXPECT_EQ(Text(window, IDC_DETAILS_NUMBER), "") << "an Empty slot clears the fields";
  Type(window, IDC_DETAILS_AREA_CODE, "718");
  Type(window, IDC_DETAILS_NUMBER, "5559876");
  // Must be installed before Save is pressed: Save runs the rename dialog modally, so Press does
  // not return until that dialog has been answered.
  m_desktop->OnModal(IDD_RENAME, [&](HWND rename) {
    SetDlgItemText(rename, IDC_RENAME_NAME, "Desk");
    SendMessage(rename, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  Press(window, IDC_DETAILS_SAVE);
  // An assertion that stops the test, because the entry at index 1 is dereferenced next.
  ASSERT_EQ(m_user.m_phoneLocations.GetCount(), 2);
  const BCPhoneLocation* desk = m_user.m_phoneLocations.GetLocation(1);
  // The owner types "Desk" and the window adds the "* " that marks a manual entry in the list.
  EXPECT_STREQ(desk->m_location, "* Desk");
  EXPECT_EQ(desk->m_isManual, 1);
  EXPECT_STREQ(desk->m_number, "5559876");
  // One of the six manual places is now taken, which leaves five.
  EXPECT_EQ(Entries(combo), (std::vector<std::string>{"Home", "* Desk", "Empty", "Empty", "Empty", "Empty", "Empty"}));
  std::string asked;
  platform::SetMessageBoxHandler([&](const char* text, const char*, UINT) {
    asked = text;
    return IDNO;
  });
  Press(window, IDC_DETAILS_DELETE);
  EXPECT_EQ(asked, "Do you want to delete the current location?");
  EXPECT_EQ(m_user.m_phoneLocations.GetCount(), 2) << "No keeps it";
  // The entry is deleted only on Yes. From here the desk pointer must not be used any more.
  platform::SetMessageBoxHandler([&](const char*, const char*, UINT) { return IDYES; });
  Press(window, IDC_DETAILS_DELETE);
  ASSERT_EQ(m_user.m_phoneLocations.GetCount(), 1);
  EXPECT_STREQ(m_user.m_phoneLocations.GetLocation(0)->m_location, "Home");
  // The dialing window shows the new list after the details window closes.
  m_user.m_phoneLocations.Add(Location("Boat", "USA", "718", "5551111", 0));
  SendMessage(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  m_desktop->Pump();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(Entries(GetDlgItem(dialing, IDC_DIALING_LOCATION)), (std::vector<std::string>{"Home", "Boat"}));
  Close(dialing);
}

}  // namespace

namespace {

// A user who cannot answer is not asked: the dialing window keeps its
// caption and its retrieve button.
TEST_F(DialingWindows, AnOfflineOrOlderUserIsNotAskedForHisNumbers) {
  struct Row {
    const char* name;
    int listKind;
    WORD version;
    const char* box;  // null: the older-version note instead of a box
  };
  // Each row fails on one condition alone: the first user has a recent enough version but is off
  // line, the second is on line with version 2. The box text is compared letter for letter, so its
  // spelling here must follow the window's.
  const Row rows[] = {
      {"listed and off line", KIND_LISTED_OFFLINE, 7, "Ann is offline.\nCan't retreive phone info."},
      {"an older version", KIND_LISTED_ONLINE, 2, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    m_user.m_group = row.listKind;
    m_user.m_protocolVersion = row.version;
    std::vector<std::string> boxes;
    platform::SetMessageBoxHandler([&](const char* text, const char*, UINT) {
      boxes.emplace_back(text);
      return IDOK;
    });
    HWND window = Open(new BCDialingDialog(&m_user), IDD_DIALING);
    Press(window, IDC_DIALING_RETRIEVE);
    // An empty list for the older version means that no box at all appeared.
    EXPECT_EQ(boxes, row.box ? std::vector<std::string>{row.box} : std::vector<std::string>{});
    char caption[128] = {};
    GetWindowText(window, caption, sizeof caption);
    // The caption, the enabled button and "Ready" together show that no request was begun, since
    // nothing would come back to undo a waiting state.
    EXPECT_STREQ(caption, "Dialing To Ann");
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, IDC_DIALING_RETRIEVE)));
    EXPECT_EQ(Text(window, IDC_DIALING_STATUS), "Ready");
    Close(window);
  }
  m_user.m_group = KIND_LISTED_ONLINE;
}

}  // namespace
