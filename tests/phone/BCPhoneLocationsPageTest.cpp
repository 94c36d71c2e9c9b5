// The dialing settings page in a tabbed dialog: what a new owner sees, what
// OK writes to the owner (unsaved edits, a new selection alone, presets,
// the pause character, a deletion), the field checks, and the custom
// timing dialog.
#include "phone/BCPhoneLocationsPage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/seams/BCPhoneBookSeam.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "phone/BCCustomDtmfDialog.h"
#include "phone/BCPhoneInstall.h"
#include "platform/ctl/WinCommonControls.h"
#include "platform/ctl/WinControls.h"
#include "platform/gdi/WinGdi.h"
#include "platform/dlg/WinMessageBox.h"
#include "resources/ids.h"
#include "ui/BCRenameDialog.h"
#include "ui/BCTabDialog.h"
#include "support/ScopedOps.h"
#include "ui/DialogFixture.h"

namespace {

using uitest::DialogFixture;

// A tabbed dialog that holds one phone page, used to drive the page through the same init and
// accept calls as any tab. OnOK does not end the dialog itself. It passes the request to
// AcceptPages and keeps the answer, which the field check test reads while the dialog is still up.
class PhoneTabs : public BCTabDialog {
 public:
  // The owner is held by plain pointer and handed on to the page, so it must outlive the dialog.
  // The fixture's member does.
  explicit PhoneTabs(BCOwner* owner) : BCTabDialog(nullptr, IDD_TEST_PHONE_TABS, nullptr, "Phone Tabs", 0), m_owner(owner) {}
  // The page is added after the base class has initialised and laid out only once it is in the
  // tab.
  BOOL OnInitDialog() override {
    BCTabDialog::OnInitDialog();
    AddPage(new BCPhoneLocationsPage(m_owner), IDD_PHONE_LOCATIONS, "Phone");
    LayoutPages();
    return TRUE;
  }
  void OnOK() override { m_accepted = AcceptPages(); }
  // The cast is unchecked. It holds because OnInitDialog adds a single page at index 0, so call
  // this only after the dialog has been initialised.
  BCPhoneLocationsPage* Page() const { return static_cast<BCPhoneLocationsPage*>(GetPage(0)); }
  BCOwner* m_owner;
  BOOL m_accepted = FALSE;
};

// Reads the combo's entries in list order. CB_GETLBTEXT takes no buffer size, so an entry must fit
// in 63 characters plus the terminator.
std::vector<std::string> Entries(HWND combo) {
  std::vector<std::string> out;
  const auto n = static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char text[64] = {};
    SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    out.push_back(text);
  }
  return out;
}

// The buffer starts zeroed, so a missing control reads as an empty string, and text beyond 63
// characters is cut.
std::string Text(HWND page, int id) {
  char text[64] = {};
  GetDlgItemText(page, id, text, sizeof text);
  return text;
}

// A selection set with CB_SETCURSEL does not notify the parent, so CBN_SELCHANGE is sent by hand.
// Without it the page would keep showing the previous entry's fields.
void Choose(HWND page, int id, int index) {
  HWND combo = GetDlgItem(page, id);
  SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SendMessage(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

// EN_CHANGE is sent explicitly so that the page's change handling runs even if the edit control
// raises none for text set from code. The page may therefore see the same change twice.
void Type(HWND page, int id, const char* text) {
  SetDlgItemText(page, id, text);
  SendMessage(page, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
}

// SendMessage returns only when the handler is done. If the button opens a modal dialog, that
// dialog runs inside this call, so its OnModal step must be registered beforehand.
void Press(HWND page, int id) { SendMessage(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

bool Enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }

// Builds a heap record with area code 212 and country USA. The prefixes and the extension stay
// null, and current is 1 for the location in use, 0 otherwise.
BCPhoneLocation* Location(const char* name, const char* number, int current) {
  return new BCPhoneLocation(name, "212", number, "USA", nullptr, nullptr, nullptr, current, 0, nullptr);
}

// Each test gets its own fixture and so a fresh owner, but loops within a test share that owner
// and must reset whatever an earlier round wrote.
class PhoneLocationsPage : public DialogFixture {
 protected:
  // The message box handlers capture locals of the test by reference, so the handler is removed
  // before another test can trigger it. The owner global is cleared because it outlives m_owner.
  void TearDown() override {
    platform::SetMessageBoxHandler(nullptr);
    g_CurrentOwner = nullptr;
    DialogFixture::TearDown();
  }
  // Runs the dialog modal: act on the page, then OK (or Escape).
  void Run(const std::function<void(HWND page, PhoneTabs& tabs)>& act, bool ok = true) {
    PhoneTabs tabs(&m_owner);
    // The step is registered before DoModal, which blocks until the dialog closes. The act
    // callback runs inside that modal loop, the only time the page has a window, so checks on
    // controls belong there and checks on the owner come after Run.
    m_desktop->OnModal(IDD_TEST_PHONE_TABS, [&](HWND dialog) {
      act(tabs.Page()->m_hWnd, tabs);
      if (ok)
        m_desktop->Click(Inside(dialog, IDOK));
      else
        m_desktop->Key(VK_ESCAPE);
    });
    tabs.DoModal();
  }
  // Home is current at index 0 and Office is at index 1. Tests choose and compare by these
  // positions.
  void GiveTwoLocations() {
    m_owner.m_phoneLocationList.Add(Location("Home", "5550100", 1));
    m_owner.m_phoneLocationList.Add(Location("Office", "5550199", 0));
  }
  BCOwner m_owner{1001};
};

// With nothing stored, the page still offers six entries. Delete and Save are off because there is
// no stored location and no edit yet, and timing can't be edited while the preset is Medium
// instead of Custom.
TEST_F(PhoneLocationsPage, ANewOwnerSeesHomeOfficeAndFourEmptyWithTheDefaults) {
  Run([&](HWND page, PhoneTabs&) {
    EXPECT_EQ(Entries(GetDlgItem(page, IDC_PHONE_LOCATION)),
              (std::vector<std::string>{"Home", "Office", "Empty", "Empty", "Empty", "Empty"}));
    EXPECT_EQ(Text(page, IDC_PHONE_COUNTRY), "USA");
    EXPECT_EQ(Text(page, IDC_PHONE_LOCAL_PREFIX), "");
    EXPECT_EQ(Text(page, IDC_PHONE_LONG_PREFIX), "1");
    EXPECT_EQ(Text(page, IDC_PHONE_INTL_PREFIX), "011");
    EXPECT_EQ(IsDlgButtonChecked(page, IDC_PHONE_APPROVAL), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(page, IDC_PHONE_ALL_MAY), BST_UNCHECKED);
    EXPECT_EQ(Text(page, IDC_PHONE_PRESET), "Medium");
    EXPECT_FALSE(Enabled(page, IDC_PHONE_DELETE));
    EXPECT_FALSE(Enabled(page, IDC_PHONE_SAVE));
    EXPECT_FALSE(Enabled(page, IDC_PHONE_EDIT_TIMING));
  }, false);
  EXPECT_EQ(m_owner.m_phoneLocationList.GetCount(), 0) << "Escape writes nothing";
}

// Every control shows whole inside the page and the tab, at 96 and at 192
// dots per inch.
TEST_F(PhoneLocationsPage, NothingIsCutAtEitherResolution) {
  for (int dpi : {96, 192}) {
    SCOPED_TRACE(dpi);
    // The resolution is set before the dialog is created, so that creation and layout both use it.
    platform::SetDisplayDpi(dpi);
    Run([&](HWND page, PhoneTabs& tabs) {
      RECT area{}, inside{};
      GetWindowRect(tabs.m_tab.m_hWnd, &area);
      // With FALSE, TCM_ADJUSTRECT turns the tab's window rectangle into its display area, leaving
      // out the row of tabs and the borders.
      SendMessage(tabs.m_tab.m_hWnd, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
      GetWindowRect(page, &inside);
      // The intersection is the visible part of the page. A control that fits the page but runs
      // past the tab's area would still be cut, and this catches it.
      IntersectRect(&inside, &inside, &area);
      for (int id : {IDC_PHONE_APPROVAL, IDC_PHONE_DELETE, IDC_PHONE_INTL_PREFIX, IDC_PHONE_EXTENSION}) {
        RECT r{};
        GetWindowRect(GetDlgItem(page, id), &r);
        EXPECT_LE(r.bottom, inside.bottom) << id;
        EXPECT_LE(r.right, inside.right) << id;
      }
      // Pending messages are handled first so that the picture shows the painted dialog.
      m_desktop->Pump();
      m_desktop->Snapshot(GetParent(page), SnapshotPath(dpi == 96 ? "phone-locations.png" : "phone-locations-192.png"));
    }, false);
  }
  // The setting outlives the test, so it is put back to 96 for those that follow. The checks above
  // are EXPECTs, which don't return early and skip this line.
  platform::SetDisplayDpi(96);
}

// Save is never pressed, so OK itself has to commit the pending edit. Only the edited entry is
// stored: the count is 1, and the Office and Empty placeholders don't reach the owner.
TEST_F(PhoneLocationsPage, ANumberTypedForHomeIsStoredOnOkWithoutSave) {
  Run([&](HWND page, PhoneTabs&) {
    Type(page, IDC_PHONE_AREA_CODE, "212");
    Type(page, IDC_PHONE_NUMBER, "5550100");
    EXPECT_TRUE(Enabled(page, IDC_PHONE_SAVE));
  });
  ASSERT_EQ(m_owner.m_phoneLocationList.GetCount(), 1);
  BCPhoneLocation* home = m_owner.m_phoneLocationList.GetLocation(0);
  EXPECT_STREQ(home->m_location, "Home");
  EXPECT_STREQ(home->m_number, "5550100");
  EXPECT_STREQ(home->m_areaCode, "212");
  EXPECT_STREQ(home->m_country, "USA");
  EXPECT_EQ(home->m_isCurrent, 1) << "the chosen entry is the current location";
  EXPECT_NE(m_owner.m_phoneLocationList.m_lastUpdate, 0);
  EXPECT_EQ(m_owner.m_phoneApproval, 1);
}

// Viewing an entry is not the same as editing it. Office's number appears when chosen, yet after
// OK the flags are still 1 for Home and 0 for Office, whereas an edited entry does become current.
TEST_F(PhoneLocationsPage, AnotherSelectionAloneLeavesTheCurrentLocation) {
  GiveTwoLocations();
  Run([&](HWND page, PhoneTabs&) {
    EXPECT_EQ(Text(page, IDC_PHONE_NUMBER), "5550100") << "the current location is shown";
    Choose(page, IDC_PHONE_LOCATION, 1);
    EXPECT_EQ(Text(page, IDC_PHONE_NUMBER), "5550199");
    EXPECT_TRUE(Enabled(page, IDC_PHONE_DELETE));
  });
  ASSERT_EQ(m_owner.m_phoneLocationList.GetCount(), 2);
  EXPECT_EQ(m_owner.m_phoneLocationList.GetLocation(0)->m_isCurrent, 1);
  EXPECT_EQ(m_owner.m_phoneLocationList.GetLocation(1)->m_isCurrent, 0);
}

// The owner starts with 44, 22 and 600, which match neither tested preset, so each result shows
// where the times came from. Fast then Custom ends at 44, 22, 600 and not at Fast's 30, 30, 500.
// With nothing chosen the times also stay, although the stored preset is Medium.
TEST_F(PhoneLocationsPage, PresetsSetTheTimesAndCustomIsTheOwnersOwn) {
  struct Row {
    const char* name;
    std::vector<int> chosen;
    int tone, breakTime, pause, preset;
  };
  const Row rows[] = {
      {"slow", {PRESET_SLOW}, 80, 6, 500, PRESET_SLOW},
      {"fast", {PRESET_FAST}, 30, 30, 500, PRESET_FAST},
      {"fast then custom", {PRESET_FAST, PRESET_CUSTOM}, 44, 22, 600, PRESET_CUSTOM},
      {"nothing chosen", {}, 44, 22, 600, PRESET_MEDIUM},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Reset for each row, since the previous row's OK has written to the same owner.
    m_owner.m_phoneToneTime = 44, m_owner.m_phoneBreakTime = 22, m_owner.m_phonePauseTime = 600;
    m_owner.m_phoneSettings = PRESET_MEDIUM;
    Run([&](HWND page, PhoneTabs&) {
      // The preset constants double as combo indexes, so the order of the entries in the combo has
      // to match their values.
      for (int preset : row.chosen) Choose(page, IDC_PHONE_PRESET, preset);
      // The empty check comes first because back() on an empty vector is undefined.
      EXPECT_EQ(Enabled(page, IDC_PHONE_EDIT_TIMING), !row.chosen.empty() && row.chosen.back() == PRESET_CUSTOM);
    });
    EXPECT_EQ(m_owner.m_phoneToneTime, row.tone);
    EXPECT_EQ(m_owner.m_phoneBreakTime, row.breakTime);
    EXPECT_EQ(m_owner.m_phonePauseTime, row.pause);
    EXPECT_EQ(m_owner.m_phoneSettings, row.preset);
  }
}

TEST_F(PhoneLocationsPage, TheStoredPauseCharacterIsKeptAndATwoCharacterOneRefused) {
  m_owner.SetDtmfPauseChar('p');
  std::vector<std::string> boxes;
  platform::SetMessageBoxHandler([&](const char* text, const char*, UINT) {
    boxes.push_back(text);
    return IDOK;
  });
  // A visit with no edits, closed by OK, comes first. It shows that writing the page back leaves
  // the stored character alone.
  Run([&](HWND, PhoneTabs&) {});
  EXPECT_STREQ(m_owner.m_phonePauseChar, "p") << "a visit does not put \",\" back";
  Run([&](HWND page, PhoneTabs&) {
    // Custom must be chosen first, because the timing button is disabled for the other presets.
    Choose(page, IDC_PHONE_PRESET, PRESET_CUSTOM);
    m_desktop->OnModal(IDD_CUSTOM_DTMF, [&](HWND dialog) {
      char shown[8] = {};
      GetDlgItemText(dialog, IDC_DTMF_PAUSE_CHAR, shown, sizeof shown);
      EXPECT_STREQ(shown, "p");
      SetDlgItemText(dialog, IDC_DTMF_TONE, "70");
      // Only this field is refused. The box appears once and "p" stays, while the tone of 70
      // entered beside it still reaches the owner.
      SetDlgItemText(dialog, IDC_DTMF_PAUSE_CHAR, "ww");
      m_desktop->Pump();
      m_desktop->Snapshot(dialog, SnapshotPath("custom-dtmf.png"));
      m_desktop->Click(Inside(dialog, IDOK));
    });
    Press(page, IDC_PHONE_EDIT_TIMING);
  });
  EXPECT_EQ(boxes, std::vector<std::string>{"Pause Character has more than one character!"});
  EXPECT_STREQ(m_owner.m_phonePauseChar, "p");
  EXPECT_EQ(m_owner.m_phoneToneTime, 70) << "the times entered with it are taken";
}

// Home is selected at first because it is current. Once deleted, Office moves up to index 0 and
// another Empty fills the end, keeping six entries. The fields are blank and Delete is off, so
// Office is not selected in its place.
TEST_F(PhoneLocationsPage, ADeletedLocationLeavesTheOwnersListOnOk) {
  GiveTwoLocations();
  std::vector<std::string> captions;
  platform::SetMessageBoxHandler([&](const char*, const char* caption, UINT) {
    captions.push_back(caption);
    return IDYES;
  });
  Run([&](HWND page, PhoneTabs&) {
    Press(page, IDC_PHONE_DELETE);
    EXPECT_EQ(Entries(GetDlgItem(page, IDC_PHONE_LOCATION)),
              (std::vector<std::string>{"Office", "Empty", "Empty", "Empty", "Empty", "Empty"}));
    EXPECT_FALSE(Enabled(page, IDC_PHONE_DELETE));
    EXPECT_EQ(Text(page, IDC_PHONE_NUMBER), "");
  });
  EXPECT_EQ(captions, std::vector<std::string>{"Confirm delete location"});
  ASSERT_EQ(m_owner.m_phoneLocationList.GetCount(), 1);
  EXPECT_STREQ(m_owner.m_phoneLocationList.GetLocation(0)->m_location, "Office");
}

TEST_F(PhoneLocationsPage, SavingAnEmptyEntryAsksItsNameFirst) {
  Run([&](HWND page, PhoneTabs&) {
    // Index 3 is one of the Empty entries, after Home, Office and the first Empty.
    Choose(page, IDC_PHONE_LOCATION, 3);
    Type(page, IDC_PHONE_NUMBER, "5550142");
    m_desktop->OnModal(IDD_RENAME, [&](HWND dialog) {
      SetDlgItemText(dialog, IDC_RENAME_NAME, "Cabin");
      m_desktop->Click(Inside(dialog, IDOK));
    });
    Press(page, IDC_PHONE_SAVE);
    // The name appears at the same place in the combo, index 3, while the owner's list holds the
    // record at index 0. Positions in the two lists need not agree.
    EXPECT_EQ(Entries(GetDlgItem(page, IDC_PHONE_LOCATION))[3], "Cabin");
    EXPECT_FALSE(Enabled(page, IDC_PHONE_SAVE));
  });
  ASSERT_EQ(m_owner.m_phoneLocationList.GetCount(), 1);
  EXPECT_STREQ(m_owner.m_phoneLocationList.GetLocation(0)->m_location, "Cabin");
  EXPECT_STREQ(m_owner.m_phoneLocationList.GetLocation(0)->m_number, "5550142");
}

// Each row spoils one field of an otherwise untouched page, so the single box must name that
// field. Nothing may reach the owner, not even the fields that were fine.
TEST_F(PhoneLocationsPage, TheFirstBadFieldKeepsTheDialogOpen) {
  struct Row {
    int id;
    const char* text;
    const char* named;
  };
  const Row rows[] = {
      {IDC_PHONE_AREA_CODE, "212345", "Area Code"},
      {IDC_PHONE_LOCAL_PREFIX, "9x", "Local Dial Prefix"},
      {IDC_PHONE_INTL_PREFIX, "0011234", "International Dial Prefix"},
      {IDC_PHONE_NUMBER, "555-CALL", "Phone Number"},
      {IDC_PHONE_EXTENSION, "123456", "Extension"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.named);
    std::vector<std::string> boxes;
    platform::SetMessageBoxHandler([&](const char* text, const char*, UINT) {
      boxes.push_back(text);
      return IDOK;
    });
    // Starts true so that the test fails if the callback never runs.
    bool accepted = true;
    Run([&](HWND page, PhoneTabs& tabs) {
      Type(page, row.id, row.text);
      // OK is sent straight to the dialog, so the answer is known on return. It is copied out here
      // because tabs is gone once Run ends, and Escape then closes the dialog.
      SendMessage(tabs.m_hWnd, WM_COMMAND, IDOK, 0);
      accepted = tabs.m_accepted;
    }, false);
    EXPECT_FALSE(accepted);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(row.named), std::string::npos) << boxes[0];
    EXPECT_EQ(m_owner.m_phoneLocationList.GetCount(), 0);
  }
}

TEST_F(PhoneLocationsPage, ThePhoneBooksTableMakesThePageForThePreferences) {
  // Starting from an empty table makes the null check below independent of what other tests
  // installed.
  ScopedOps<BCPhoneBookOps, InstallPhoneBookOps> installed(BCPhoneBookOps{});
  EXPECT_EQ(PhoneBookOps().MakePhoneLocationsPage, nullptr) << "without the phone book, an empty page";
  InstallPhoneWindows();
  CWnd* made = PhoneBookOps().MakePhoneLocationsPage(&m_owner);
  auto* page = dynamic_cast<BCPhoneLocationsPage*>(made);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->m_owner, &m_owner);
  EXPECT_EQ(page->m_hWnd, nullptr) << "the dialog creates it";
  // The page was never given to a dialog, so the caller still owns it and deletes it here.
  delete made;
  EXPECT_EQ(PhoneBookOps().MakePhoneLocationsPage(nullptr), nullptr);
}

}  // namespace
