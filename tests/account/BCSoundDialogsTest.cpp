// The sound settings of a user, opened by their launcher, and the owner's
// defaults opened from them, on the headless desktop: what they show of the
// record, what OK changes (only what the user changed; a missing file or
// one that is no wave is named and its row kept), the same-sound and User
// ID rules, Test through SDL's dummy audio driver, the record read back
// from the owner's database, and the two windows at 96 and 192 dpi.
#include "account/BCSoundConfigDialog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "account/BCAccountInstall.h"
#include "core/BCContactList.h"
#include "core/BCSharedIcons.h"
#include "core/seams/BCAccountLaunchers.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCRecordStore.h"
#include "platform/dlg/WinFileDialogs.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/gdi/WinGdi.h"
#include "platform/system/AudioOutput.h"
#include "platform/system/WinSound.h"
#include "resources/ids.h"
#include "support/PrivateHome.h"
#include "ui/AppDialogsFixture.h"

namespace {

namespace fs = std::filesystem;

// Texts of the message boxes raised so far, oldest first. It is a global because the handler
// installed in SetUp captures nothing; tests that go through several files clear it between
// passes.
std::vector<std::string> g_boxes;

// A short mono 16-bit wave of silence.
void WriteWave(const std::string& path, std::uint32_t frames) {
  std::ofstream out(path, std::ios::binary);
  // Both helpers write the integer's bytes as they lie in memory, so the header comes out as RIFF
  // wants it on a little-endian host.
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  // One channel of two-byte samples: 2205 frames make 4410 bytes, a tenth of a second at 22050 Hz.
  const std::uint32_t bytes = frames * 2;
  // The comma operator runs left to right, which keeps the header fields in file order. The RIFF
  // size leaves out its own first 8 bytes of the 44-byte header, hence 36 plus the data: 4446 for
  // 2205 frames.
  out.write("RIFF", 4), u32(36 + bytes), out.write("WAVEfmt ", 8), u32(16), u16(1), u16(1), u32(22050);
  u32(22050 * 2), u16(2), u16(16), out.write("data", 4), u32(bytes);
  for (std::uint32_t i = 0; i < bytes; ++i) out.put('\0');
}

// A record's sounds: id -> (on, file).
using Sounds = std::map<int, std::pair<int, std::string>>;

// Copying into a map makes comparisons independent of the order in which the record holds its
// items. Equality also fails when a sound gains or loses an entry, not just when a value differs.
Sounds SoundsOf(const BCContact& record) {
  Sounds out;
  for (int i = 0; i < record.m_sounds.GetCount(); ++i) {
    const BCPropertyItem* item = record.m_sounds.GetItem(i);
    // A null text becomes an empty string, so a sound without a file compares equal to one with an
    // empty name.
    out[item->m_id] = {item->m_value, item->m_text ? item->m_text : ""};
  }
  return out;
}

bool Checked(HWND w, int id) { return IsDlgButtonChecked(w, id) == BST_CHECKED; }
bool Enabled(HWND w, int id) { return IsWindowEnabled(GetDlgItem(w, id)) != FALSE; }
// IsWindowVisible also looks at the parents, so this is true only while the dialog itself is
// shown.
bool Visible(HWND w, int id) { return IsWindowVisible(GetDlgItem(w, id)) != FALSE; }
std::string Text(HWND w, int id) {
  // Text beyond 299 characters is cut, so the paths compared through this helper must be shorter
  // than that.
  char text[300] = "";
  GetDlgItemText(w, id, text, sizeof text);
  return text;
}
std::string Caption(HWND w) {
  char text[200] = "";
  GetWindowText(w, text, sizeof text);
  return text;
}
std::string ComboText(HWND w, int id) {
  HWND combo = GetDlgItem(w, id);
  const auto n = static_cast<int>(SendMessage(combo, CB_GETCURSEL, 0, 0));
  // CB_GETLBTEXT is given no buffer size, so the selected entry must fit in 31 characters; the
  // longest one expected here, "Wav Files (*.wav)", has 17. With nothing selected the index is
  // negative and the result stays empty.
  char text[32] = "";
  if (n >= 0) SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(text));
  return text;
}

// Each test gets a fresh folder of sound files, a listed contact to open the window for, and the
// real account windows behind the launchers. Message boxes are answered at once and collected in
// g_boxes, so none can block a test.
class SoundDialogs : public appdialogstest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    ASSERT_TRUE(CreateSharedImageList());
    g_boxes.clear();
    // The launchers in place are saved before InstallAccountWindows replaces them; TearDown puts
    // this copy back.
    m_account = AccountOps();
    InstallAccountWindows();
    platform::SetMessageBoxHandler([](const char* text, const char*, UINT) {
      g_boxes.emplace_back(text);
      return IDOK;
    });
    platform::SetSoundRecorder(nullptr);
    platform::SetAudioDriver("dummy");
    m_folder = testsupport::PrivateHomePath() + "/sounds";
    // Files left by an earlier test would otherwise still be here, and m_missing has to be absent.
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    // The space in the name sends a path with a space through playing, saving and reading back.
    m_ring = m_folder + "/ring tone.wav";
    m_bell = m_folder + "/bell.wav";
    // TestPlaysTheRowsFileThroughTheAudioDevice relies on this frame count.
    WriteWave(m_ring, 2205);
    WriteWave(m_bell, 1102);
    m_notWave = m_folder + "/notes.wav";
    // The temporary stream closes at the end of the statement, so the text is on disk before any
    // dialog reads it.
    std::ofstream(m_notWave) << "these are not samples";
    m_missing = m_folder + "/gone.wav";
    m_contact = new BCContact(KIND_LISTED_OFFLINE, 4242, "Carol");
    m_contact->SetNick("Carol");
    InsertContact(m_contact, 0, 1);
  }
  void TearDown() override {
    // Windows a failed test left open go first, and the pump lets their messages finish while the
    // handler, launchers and image list they may use are still in place.
    m_contact->m_windows.DestroyAll();
    m_desktop->Pump();
    platform::SetMessageBoxHandler({});
    platform::SetAudioDriver("");
    InstallAccountOps(m_account);
    DeleteSharedImageList();
    Fixture::TearDown();
  }

  // Opens the window through its launcher, as the program does, then finds it in the record's own
  // window list by kind. Returns null if no window was made, after marking the test as failed.
  HWND Open(BCContact* record) {
    EXPECT_EQ(OpenSoundSettings(record), 1);
    m_desktop->Pump();
    CWnd* window = record->m_windows.FindByKind(WK_SOUND_SETUP);
    EXPECT_NE(dynamic_cast<BCUserSoundDialog*>(window), nullptr);
    if (!window) return nullptr;
    return window->m_hWnd;
  }

 public:
  // Apart in time, so that two clicks on one place are not a double click.
  void Press(HWND dialog, int id) {
    m_desktop->Advance(1000);
    ClickControl(dialog, id);
    m_desktop->Pump();
  }
  // OK, and the window is gone.
  void Ok(HWND dialog) {
    Press(dialog, IDOK);
    EXPECT_FALSE(IsWindow(dialog));
  }

 protected:
  // Writes straight into the record, past any window, so call it before Open for the rows to show
  // the values.
  void Give(BCContact* record, int id, int on, const std::string& file) {
    record->m_sounds.SetInt(id, on);
    record->m_sounds.SetString(id, file.c_str());
  }
  // The record as the owner's database holds it.
  Sounds Stored(DWORD uin, int* sameForAll) {
    // The live database is closed first so that a separate store can read the same files. It is
    // not opened again here, so call this last in a test.
    g_OwnerDatabase.Close();
    char base[MAX_PATH + 16];
    std::snprintf(base, sizeof base, "%s\\%u", g_DatabaseFolder, m_owner->m_number);
    BCRecordStore store;
    store.Open(base, m_owner->m_number, 1, 5);
    EXPECT_TRUE(store.LoadIndex());
    BCIndexEntry* entry = store.FirstOfKey(static_cast<int>(uin));
    // Without an entry the result is empty and *sameForAll is left alone, so a caller should start
    // it with a value no record has.
    if (!entry) return {};
    BCContact read;
    EXPECT_TRUE(store.BeginRead());
    EXPECT_TRUE(store.LoadObject(entry, &read));
    store.EndRead();
    // The object read is a local variable, so the index entry must not still point at it when the
    // store closes.
    entry->m_object = nullptr;
    store.Close();
    *sameForAll = read.m_oneSoundForAll;
    return SoundsOf(read);
  }

  BCAccountOps m_account;
  BCContact* m_contact = nullptr;
  std::string m_folder, m_ring, m_bell, m_notWave, m_missing;
};

TEST_F(SoundDialogs, ARecordsSoundsShowInTheirRows) {
  Give(m_contact, SOUND_MESSAGE, 1, m_ring);
  Give(m_contact, SOUND_CHAT, 0, m_bell);
  Give(m_contact, SOUND_ONLINE_ALERT, 1, m_missing);
  HWND d = Open(m_contact);
  EXPECT_EQ(Caption(d), "Sound Settings for Carol");
  EXPECT_TRUE(Checked(d, IDC_SND_MESSAGE_CHECK));
  EXPECT_EQ(Text(d, IDC_SND_MESSAGE_EDIT), m_ring);
  EXPECT_TRUE(Enabled(d, IDC_SND_MESSAGE_TEST));
  EXPECT_FALSE(Checked(d, IDC_SND_CHAT_CHECK));
  EXPECT_EQ(Text(d, IDC_SND_CHAT_EDIT), m_bell) << "an off row still shows its file";
  EXPECT_FALSE(Enabled(d, IDC_SND_CHAT_SELECT));
  EXPECT_EQ(Text(d, IDC_SND_ALERT_EDIT), m_missing) << "a missing file is shown";
  EXPECT_EQ(Text(d, IDC_SND_URL_EDIT), "");
  EXPECT_FALSE(Enabled(d, IDC_SND_DEFAULTS)) << "the defaults go with the User ID sound";
  EXPECT_TRUE(Enabled(d, IDC_SND_SAME_FOR_ALL));
  EXPECT_EQ(GetDlgItem(d, IDC_SND_ALERT_ORDER), nullptr) << "the per-user window has no order choice";
  // The launcher reports success for the second call too; the count on the next line shows that no
  // second window was made.
  EXPECT_EQ(OpenSoundSettings(m_contact), 1) << "a second launch brings the open one forward";
  EXPECT_EQ(m_contact->m_windows.GetCount(), 1);
}

// Each row: the record's sounds and flags, the clicks, and what OK leaves.
TEST_F(SoundDialogs, OkChangesOnlyWhatTheUserChanged) {
  struct Case {
    const char* name;
    // The actions reach the fixture through a reference to the base class, which gives a test body
    // no access to protected members. That is why Press and Ok are public.
    std::function<void(SoundDialogs&, HWND)> act;
    std::function<void(Sounds&)> change;  // the expected change to the sounds
    int sameForAll;
  };
  const Case cases[] = {
      {"nothing", [](SoundDialogs&, HWND) {}, [](Sounds&) {}, 0},
      {"a row turned off keeps its file",
       [](SoundDialogs& t, HWND d) { t.Press(d, IDC_SND_MESSAGE_CHECK); },
       [](Sounds& s) { s[SOUND_MESSAGE].first = 0; }, 0},
      {"a row turned on with its file",
       [](SoundDialogs& t, HWND d) { t.Press(d, IDC_SND_CHAT_CHECK); },
       [](Sounds& s) { s[SOUND_CHAT].first = 1; }, 0},
      {"the same sound for all",
       [](SoundDialogs& t, HWND d) { t.Press(d, IDC_SND_SAME_FOR_ALL); },
       [](Sounds&) {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The per-user window has no control for this order, so both values are tried: a constant
    // written by OK would be caught by one of them.
    for (int alertOrder : {0, 1}) {
      SCOPED_TRACE(alertOrder);
      // The same contact serves all eight passes, so its sounds and flags are set afresh each
      // time.
      m_contact->m_sounds.Clear();
      Give(m_contact, SOUND_MESSAGE, 1, m_ring);
      Give(m_contact, SOUND_CHAT, 0, m_bell);
      m_contact->m_idSoundFirst = 1;
      m_contact->m_oneSoundForAll = 0;
      m_contact->m_idSoundFirstForAlert = alertOrder;
      // Expected is the record before the window opens plus the one change of the case. For the
      // row turned off, message goes from (1, ring) to (0, ring) while chat stays (0, bell), and
      // any added entry fails the comparison.
      Sounds expected = SoundsOf(*m_contact);
      c.change(expected);
      HWND d = Open(m_contact);
      c.act(*this, d);
      Ok(d);
      EXPECT_EQ(SoundsOf(*m_contact), expected);
      EXPECT_EQ(m_contact->m_oneSoundForAll, c.sameForAll);
      EXPECT_EQ(m_contact->m_idSoundFirstForAlert, alertOrder) << "the on-line alert order stays as it was";
      EXPECT_EQ(m_contact->m_idSoundFirst, 1);
      EXPECT_TRUE(g_boxes.empty());
    }
  }
}

// What OK saved is what the owner's database gives the next log-in.
TEST_F(SoundDialogs, SavedRowsComeBackFromTheOwnersDatabase) {
  Give(m_contact, SOUND_MESSAGE, 1, m_ring);
  Give(m_contact, SOUND_URL, 0, m_bell);
  HWND d = Open(m_contact);
  Press(d, IDC_SND_MESSAGE_CHECK);
  Press(d, IDC_SND_URL_CHECK);
  // This must come after the two row clicks, because it disables both rows.
  Press(d, IDC_SND_SAME_FOR_ALL);
  Ok(d);
  // Neither 0 nor 1, so an entry that was not found cannot pass for a stored flag.
  int sameForAll = -1;
  const Sounds stored = Stored(m_contact->m_number, &sameForAll);
  EXPECT_EQ(stored, SoundsOf(*m_contact));
  EXPECT_EQ(stored.at(SOUND_MESSAGE), std::make_pair(0, m_ring));
  EXPECT_EQ(stored.at(SOUND_URL), std::make_pair(1, m_bell));
  EXPECT_EQ(sameForAll, 1);
}

TEST_F(SoundDialogs, CancelLeavesTheRecordAsItWas) {
  Give(m_contact, SOUND_MESSAGE, 1, m_ring);
  const Sounds before = SoundsOf(*m_contact);
  HWND d = Open(m_contact);
  Press(d, IDC_SND_MESSAGE_CHECK);
  Press(d, IDC_SND_SAME_FOR_ALL);
  Press(d, IDCANCEL);
  EXPECT_FALSE(IsWindow(d));
  EXPECT_EQ(SoundsOf(*m_contact), before);
  EXPECT_EQ(m_contact->m_oneSoundForAll, 0);
}

// A file that is missing, or that is no wave, is named in a box on OK and
// its row keeps what it had; the other rows are saved and the window goes.
// Test plays neither, and says nothing.
TEST_F(SoundDialogs, AFileThatCannotPlayIsNamedAndItsRowKept) {
  for (const std::string* bad : {&m_missing, &m_notWave}) {
    SCOPED_TRACE(*bad);
    g_boxes.clear();
    m_contact->m_sounds.Clear();
    // The row starts off so that the click below turns it on; that is the change OK then has to
    // refuse.
    Give(m_contact, SOUND_MESSAGE, 0, *bad);
    Give(m_contact, SOUND_URL, 0, m_ring);
    HWND d = Open(m_contact);
    // Voices from earlier may still be listed, so the test compares counts instead of expecting an
    // empty list.
    const std::size_t played = platform::PlayedVoices().size();
    Press(d, IDC_SND_MESSAGE_CHECK);
    Press(d, IDC_SND_MESSAGE_TEST);
    EXPECT_EQ(platform::PlayedVoices().size(), played) << "never played";
    EXPECT_TRUE(g_boxes.empty());
    Press(d, IDC_SND_URL_CHECK);
    Ok(d);
    // Two rows were changed but one box is expected: the good URL row must not be named.
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_NE(g_boxes[0].find("\"Message\""), std::string::npos) << g_boxes[0];
    EXPECT_EQ(m_contact->m_sounds.GetInt(SOUND_MESSAGE), 0) << "kept off";
    EXPECT_STREQ(m_contact->m_sounds.GetString(SOUND_MESSAGE), bad->c_str()) << "and kept";
    EXPECT_EQ(m_contact->m_sounds.GetInt(SOUND_URL), 1) << "the other rows are saved";
  }
}

TEST_F(SoundDialogs, TestPlaysTheRowsFileThroughTheAudioDevice) {
  ASSERT_TRUE(platform::AudioAvailable());
  Give(m_contact, SOUND_PHONE, 1, m_ring);
  HWND d = Open(m_contact);
  Press(d, IDC_SND_PHONE_TEST);
  const std::vector<platform::VoiceRecord> played = platform::PlayedVoices();
  ASSERT_FALSE(played.empty());
  // The last entry is the newest voice, the one this click started.
  EXPECT_EQ(played.back().name, m_ring);
  EXPECT_EQ(played.back().frequency, 22050);
  EXPECT_EQ(played.back().channels, 1);
  // 2205 frames of one two-byte sample, 4410 bytes: the whole file and no header.
  EXPECT_EQ(played.back().bytes, 2u * 2205);
  Press(d, IDCANCEL);
}

TEST_F(SoundDialogs, SelectPutsTheChosenWaveInTheRow) {
  HWND d = Open(m_contact);
  // The row has no sound yet and so is off, which leaves its Select button disabled until the box
  // is checked.
  Press(d, IDC_SND_FILE_CHECK);
  std::string filter;
  // The chooser runs its own modal loop inside the click, so what to do in it must be registered
  // before Press. cmb1 is the common dialog's file type list and edt1 its file name field.
  m_desktop->OnModal(0, [&](HWND chooser) {
    filter = ComboText(chooser, cmb1);
    SetDlgItemText(chooser, edt1, m_bell.c_str());
    SendMessage(chooser, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  Press(d, IDC_SND_FILE_SELECT);
  EXPECT_EQ(filter, "Wav Files (*.wav)");
  // The row may hold the path in Windows form, so it is turned back into a host path before
  // comparing.
  EXPECT_EQ(platform::HostPath(Text(d, IDC_SND_FILE_EDIT).c_str()), m_bell);
  Ok(d);
  EXPECT_EQ(m_contact->m_sounds.GetInt(SOUND_FILE), 1);
  EXPECT_EQ(platform::HostPath(m_contact->m_sounds.GetString(SOUND_FILE)), m_bell);
}

TEST_F(SoundDialogs, WithTheSameSoundForAllOnlyTheGeneralRowCanChange) {
  Give(m_contact, SOUND_CONTACTS, 1, m_ring);
  Give(m_contact, SOUND_MESSAGE, 1, m_bell);
  HWND d = Open(m_contact);
  Press(d, IDC_SND_SAME_FOR_ALL);
  EXPECT_EQ(Text(d, IDC_SND_CONTACT_CHECK), "General");
  EXPECT_TRUE(Enabled(d, IDC_SND_CONTACT_CHECK));
  EXPECT_TRUE(Enabled(d, IDC_SND_CONTACT_SELECT));
  // Going through the dialog's own row table means a row added there is checked here too.
  for (int i = 0; i < kSoundRowCount; ++i) {
    const BCSoundRow& row = BCSoundConfigDialog::Row(i);
    if (row.soundId == SOUND_CONTACTS) continue;
    SCOPED_TRACE(row.name);
    for (int id : {row.check, row.edit, row.select, row.test}) EXPECT_FALSE(Enabled(d, id)) << id;
  }
  Press(d, IDC_SND_SAME_FOR_ALL);
  EXPECT_EQ(Text(d, IDC_SND_CONTACT_CHECK), "Contact");
  EXPECT_TRUE(Enabled(d, IDC_SND_MESSAGE_TEST)) << "rows follow their check boxes again";
  // Chat was given no sound, so its row is off: the check box can be used but Test cannot.
  EXPECT_FALSE(Enabled(d, IDC_SND_CHAT_TEST));
  EXPECT_TRUE(Enabled(d, IDC_SND_CHAT_CHECK));
  Press(d, IDCANCEL);
}

TEST_F(SoundDialogs, WithTheUserIdSoundOnTheEventRowsCannotChange) {
  // Starting with the same-sound flag set shows which rule wins: the User ID sound disables the
  // general row as well, and turning it off brings the same-sound rule back.
  m_contact->m_oneSoundForAll = 1;
  HWND d = Open(m_contact);
  EXPECT_TRUE(Enabled(d, IDC_SND_CONTACT_CHECK));
  Press(d, IDC_SND_USERID_CHECK);
  EXPECT_TRUE(Enabled(d, IDC_SND_DEFAULTS));
  EXPECT_TRUE(Enabled(d, IDC_SND_USERID_SELECT));
  EXPECT_FALSE(Enabled(d, IDC_SND_SAME_FOR_ALL));
  for (int i = 0; i < kSoundRowCount; ++i) {
    const BCSoundRow& row = BCSoundConfigDialog::Row(i);
    SCOPED_TRACE(row.name);
    for (int id : {row.check, row.edit, row.select, row.test}) EXPECT_FALSE(Enabled(d, id)) << id;
  }
  Press(d, IDC_SND_USERID_CHECK);
  EXPECT_TRUE(Enabled(d, IDC_SND_SAME_FOR_ALL));
  EXPECT_TRUE(Enabled(d, IDC_SND_CONTACT_CHECK));
  EXPECT_FALSE(Enabled(d, IDC_SND_MESSAGE_CHECK)) << "the same sound for all is still on";
  EXPECT_FALSE(Enabled(d, IDC_SND_DEFAULTS));
  Press(d, IDCANCEL);
}

// The defaults: rows without check boxes (a file turns a sound on, none
// off), and the two before/after choices.
TEST_F(SoundDialogs, TheOwnersDefaultsTurnSoundsOnByTheirFilesAndSetBothOrders) {
  // Both flags start opposite to what their files call for, so OK has to flip each: message from 1
  // to 0, chat from 0 to 1.
  Give(m_owner, SOUND_MESSAGE, 1, "");
  Give(m_owner, SOUND_CHAT, 0, m_bell);
  m_owner->m_idSoundFirst = 1;
  m_owner->m_idSoundFirstForAlert = 0;
  m_owner->m_oneSoundForAll = 0;
  // The contact's User ID sound must be on, or the button that opens the defaults is disabled.
  Give(m_contact, SOUND_IDENTIFICATION, 1, m_ring);
  HWND d = Open(m_contact);
  ASSERT_TRUE(Enabled(d, IDC_SND_DEFAULTS));
  // The expectations in the callback count only if it runs, so this flag proves that the window
  // opened.
  bool seen = false;
  m_desktop->OnModal(IDD_GLOBAL_SOUNDS, [&](HWND g) {
    seen = true;
    EXPECT_EQ(Caption(g), "General sound config");
    EXPECT_TRUE(Visible(g, IDC_SND_ALERT_ORDER));
    EXPECT_EQ(ComboText(g, IDC_SND_NAME_ORDER), "After");
    EXPECT_EQ(ComboText(g, IDC_SND_ALERT_ORDER), "Before");
    EXPECT_TRUE(Enabled(g, IDC_SND_MESSAGE_TEST)) << "rows are always on";
    EXPECT_TRUE(Visible(g, IDC_SND_CONTACT_LABEL));
    EXPECT_FALSE(Visible(g, IDC_SND_GENERAL_LABEL));
    // The first click swaps the two labels and disables the other rows; the second, below, undoes
    // it, so the stored flag must still be 0 after OK.
    ClickControl(g, IDC_SND_SAME_FOR_ALL);
    m_desktop->Pump();
    EXPECT_TRUE(Visible(g, IDC_SND_GENERAL_LABEL));
    EXPECT_FALSE(Visible(g, IDC_SND_CONTACT_LABEL));
    EXPECT_FALSE(Enabled(g, IDC_SND_MESSAGE_SELECT));
    ClickControl(g, IDC_SND_SAME_FOR_ALL);
    m_desktop->Pump();
    // The list index runs against the stored flag: "After" is index 0 and stored as 1, "Before" is
    // index 1 and stored as 0. Here the name order goes from 1 to 0 and the alert order from 0 to
    // 1.
    SendDlgItemMessage(g, IDC_SND_NAME_ORDER, CB_SETCURSEL, 1, 0);
    SendDlgItemMessage(g, IDC_SND_ALERT_ORDER, CB_SETCURSEL, 0, 0);
    ClickControl(g, IDOK);
  });
  Press(d, IDC_SND_DEFAULTS);
  EXPECT_TRUE(seen);
  EXPECT_TRUE(IsWindow(d)) << "the user's window stays";
  EXPECT_EQ(m_owner->m_sounds.GetInt(SOUND_MESSAGE), 0) << "an empty file turns the sound off";
  EXPECT_EQ(m_owner->m_sounds.GetInt(SOUND_CHAT), 1) << "a file turns it on";
  EXPECT_EQ(m_owner->m_idSoundFirst, 0) << "Before";
  EXPECT_EQ(m_owner->m_idSoundFirstForAlert, 1) << "After";
  EXPECT_EQ(m_owner->m_oneSoundForAll, 0);
  Press(d, IDCANCEL);
  EXPECT_FALSE(IsWindow(d));
}

// A close request while the defaults are open closes them first, then the
// user's window.
TEST_F(SoundDialogs, ACloseRequestWaitsForTheDefaults) {
  Give(m_contact, SOUND_IDENTIFICATION, 1, m_ring);
  HWND d = Open(m_contact);
  HWND defaults = nullptr;
  m_desktop->OnModal(IDD_GLOBAL_SOUNDS, [&](HWND g) {
    defaults = g;
    // The callback never ends the defaults itself, so only this request can close them and let the
    // Press below return.
    CloseUserWindow(m_contact, CWnd::FromHandle(d));
    m_desktop->Pump();
    EXPECT_TRUE(IsWindow(d)) << "it waits for the defaults";
  });
  Press(d, IDC_SND_DEFAULTS);
  // The user's window may close only by messages handled after the modal loop has ended, so they
  // are pumped before the checks.
  m_desktop->Pump();
  ASSERT_NE(defaults, nullptr);
  EXPECT_FALSE(IsWindow(defaults));
  EXPECT_FALSE(IsWindow(d));
}

TEST_F(SoundDialogs, BothWindowsShowWholeAtEitherResolution) {
  Give(m_contact, SOUND_MESSAGE, 1, m_ring);
  Give(m_contact, SOUND_IDENTIFICATION, 1, m_bell);
  Give(m_owner, SOUND_CHAT, 1, m_bell);
  for (int dpi : {96, 192}) {
    SCOPED_TRACE(dpi);
    // Set before Open, so that the window is laid out at this resolution from the start.
    platform::SetDisplayDpi(dpi);
    HWND d = Open(m_contact);
    RECT client{};
    GetClientRect(d, &client);
    for (int id : {IDC_SND_MESSAGE_TEST, IDC_SND_USERID_TEST, IDCANCEL, IDC_SND_DEFAULTS}) {
      RECT r{};
      GetWindowRect(GetDlgItem(d, id), &r);
      // The count of 2 treats the rectangle as its two corner points and moves both from screen to
      // client coordinates, where they can be compared with the client area.
      MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&r), 2);
      EXPECT_LE(r.right, client.right) << id;
      EXPECT_LE(r.bottom, client.bottom) << id;
    }
    Snapshot(d, dpi == 96 ? "sound-settings" : "sound-settings-192");
    // Registered anew in each pass, before the click that opens the window. EndDialog with
    // IDCANCEL leaves the defaults without going through OK.
    m_desktop->OnModal(IDD_GLOBAL_SOUNDS, [&](HWND g) {
      Snapshot(g, dpi == 96 ? "sound-defaults" : "sound-defaults-192");
      EndDialog(g, IDCANCEL);
    });
    Press(d, IDC_SND_DEFAULTS);
    // The window has to go before the next pass, or the launcher would bring this one forward
    // instead of building it at the new resolution.
    Press(d, IDCANCEL);
  }
  // The resolution is set for the whole display, not for one window, so it is put back for the
  // tests that follow.
  platform::SetDisplayDpi(96);
}

}  // namespace
