#include "data/BCUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/BCRegKey.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/system/WinRegistry.h"
#include "platform/system/WinSound.h"
#include "support/TempHome.h"

namespace {

// Records every box shown and answers with a fixed button.
class Boxes {
 public:
  // The handler holds a pointer to this object, so a recorder must stay where it was built and the
  // destructor removes the handler again. The answer is what every box returns while it is
  // installed.
  explicit Boxes(int answer = IDOK) {
    platform::SetMessageBoxHandler([this, answer](const char* text, const char* caption, UINT type) {
      shown.push_back({text ? text : "", caption ? caption : "", type});
      return answer;
    });
  }
  ~Boxes() { platform::SetMessageBoxHandler(nullptr); }
  struct Box { std::string text, caption; UINT type; };
  std::vector<Box> shown;
};

// Passed where a check needs a non-null parent before it shows its box; there is no window behind
// it.
HWND AnyWindow() { return reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1234)); }

TEST(FormatTexts, ByteSizes) {
  struct Case { DWORD n; const char* text; };
  // Kilobytes are cut off, not rounded: 1048575 is one byte short of a megabyte and gives 1023 Kb.
  // Megabytes get two decimals, so 5 * 1048576 + 524288 gives 5.50.
  const Case cases[] = {{0, "0 Bytes"},          {1023, "1023 Bytes"},  {1024, "1 Kb"},
                        {1048575, "1023 Kb"},    {1048576, "1.00 Mb"}, {5 * 1048576 + 524288, "5.50 Mb"}};
  char buffer[32];
  for (const Case& c : cases) EXPECT_STREQ(FormatByteSize(c.n, buffer, sizeof buffer), c.text) << c.n;
}

TEST(FormatTexts, IpAddressLowestByteFirst) {
  char buffer[32] = "junk";
  // Address 0 means there is none: the result is null, and the old text in the buffer is cleared
  // as well.
  EXPECT_EQ(FormatIpAddress(0, buffer, sizeof buffer), nullptr);
  EXPECT_STREQ(buffer, "");
  // The lowest byte, 0x7F, is printed first as 127, and the highest, 0x01, last.
  EXPECT_STREQ(FormatIpAddress(0x0100007F, buffer, sizeof buffer), "127.0.0.1");
  EXPECT_STREQ(FormatIpAddress(0xFFFEFDFC, buffer, sizeof buffer), "252.253.254.255");
}

TEST(Countries, TableLookups) {
  EXPECT_EQ(g_CountryTable[0].code, -1);
  EXPECT_EQ(g_CountryTable[1].code, 1);
  EXPECT_STREQ(g_CountryTable[kCountryCount - 1].name, "Unknown");
  // 7 is a value the lookup does not give, so it shows that code 0 leaves the flag alone. Other
  // codes set it.
  BYTE flag = 7;
  EXPECT_EQ(GetCountryName(0, &flag), nullptr);
  EXPECT_EQ(flag, 7);
  struct Case { int code; const char* name; BYTE flag; };
  // A code that is not in the table gets the name "Unknown" with flag 0. The last case, 0x10000 +
  // 49, is found as 49, so the bits above the low sixteen do not count.
  const Case cases[] = {{-1, "", 0},       {107, "Canada", 1},        {9999, "Unknown", 0},
                        {12345, "Unknown", 0}, {4201, "Slovak Republic", 1}, {995, "Georgia", 1},
                        {0x10000 + 49, "Germany", 1}};
  for (const Case& c : cases) {
    EXPECT_STREQ(GetCountryName(c.code, &flag), c.name) << c.code;
    EXPECT_EQ(flag, c.flag) << c.code;
  }
  // The way back is not symmetrical: "Unknown" gives 0, not the 9999 that leads to it above. The
  // empty name gives -1, and the comparison respects case.
  EXPECT_EQ(GetCountryCode("Unknown"), 0);
  EXPECT_EQ(GetCountryCode(""), -1);
  EXPECT_EQ(GetCountryCode(nullptr), 0);
  EXPECT_EQ(GetCountryCode("Japan"), 81);
  EXPECT_EQ(GetCountryCode("japan"), 0);
}

// FillCountryCombo and FindComboItemByData take any type with these methods, so the test needs no
// real window. AddString returns the new item's index, which is where SetItemData then puts the
// code.
struct FakeCombo {
  int AddString(const char* text) {
    texts.push_back(text);
    data.push_back(0);
    return static_cast<int>(texts.size()) - 1;
  }
  void SetItemData(int i, DWORD_PTR d) { data[static_cast<std::size_t>(i)] = d; }
  int GetCount() const { return static_cast<int>(texts.size()); }
  DWORD_PTR GetItemData(int i) const { return data[static_cast<std::size_t>(i)]; }
  std::vector<std::string> texts;
  std::vector<DWORD_PTR> data;
};

TEST(Countries, ComboHoldsEveryCountryWithItsCode) {
  FakeCombo combo;
  FillCountryCombo(combo);
  // The combo holds one item fewer than the table has entries.
  ASSERT_EQ(combo.GetCount(), kCountryCount - 1);
  EXPECT_EQ(combo.texts[0], "");
  // The code -1 is widened to the item data type, so the comparison needs the same cast.
  EXPECT_EQ(combo.data[0], static_cast<DWORD_PTR>(-1));
  EXPECT_EQ(FindComboItemByData(combo, 107), 8);
  // A code that is not found gives 0, the same index as the entry for -1. A caller cannot tell the
  // two apart and ends up on the blank item.
  EXPECT_EQ(FindComboItemByData(combo, 4242), 0);
  EXPECT_EQ(FindComboItemByData(combo, -1), 0);
}

// Only digits pass, and leading zeros are allowed. A sign counts as a wrong character, so "-5" is
// reported as no valid number and not as out of range.
TEST(FieldChecks, IntegerField) {
  struct Case { const char* text; int ok; const char* message; };
  const Case cases[] = {
      {"42", 1, nullptr},
      {"0007", 1, nullptr},
      {"", 0, "The field Age is not a valid integer number"},
      {"-5", 0, "The field Age is not a valid integer number"},
      {"4a", 0, "The field Age is not a valid integer number"},
      {"200", 0, "The field Age is out of range (1-150)"},
      {"99999999999999999999999", 0, "The field Age is out of range (1-150)"},
  };
  for (const Case& c : cases) {
    // The first round has a parent window and expects one box per refusal. The second passes null
    // and must give the same result without a box.
    Boxes boxes;
    EXPECT_EQ(CheckIntegerField(c.text, "Age", 1, 150, AnyWindow()), c.ok) << c.text;
    if (c.message) {
      ASSERT_EQ(boxes.shown.size(), 1u);
      EXPECT_EQ(boxes.shown[0].text, c.message);
      EXPECT_EQ(boxes.shown[0].type, static_cast<UINT>(MB_OK | MB_ICONSTOP));
    } else {
      EXPECT_TRUE(boxes.shown.empty());
    }
    // This recorder takes over the handler while the first still exists, so whatever is shown from
    // here on lands in silent.
    Boxes silent;
    EXPECT_EQ(CheckIntegerField(c.text, "Age", 1, 150, nullptr), c.ok);
    EXPECT_TRUE(silent.shown.empty());
  }
}

// The kind decides the length allowed: 15 characters pass and 16 fail for kind 0, 6 fail for kind
// 1, and 20 pass for kind 2. Digits, blanks, commas, dashes, # and * are accepted, and an empty
// number is fine.
TEST(FieldChecks, PhoneField) {
  testsupport::TempHome home;
  struct Case { const char* text; int kind; int ok; const char* message; };
  const Case cases[] = {
      {"1234567890123456", 0, 0, "The field Phone is too long"},
      {"123456789012345", 0, 1, nullptr},
      {"123456", 1, 0, "The field Phone is too long"},
      {"12345678901234567890", 2, 1, nullptr},
      {"1 2,3-4#5*", 0, 1, nullptr},
      {"", 0, 1, nullptr},
      {"12a", 0, 0, "The field Phone is not a valid phone number"},
      {"12p3", 0, 0, "The field Phone is not a valid phone number"},
  };
  for (const Case& c : cases) {
    Boxes boxes;
    EXPECT_EQ(CheckPhoneField(c.text, "Phone", AnyWindow(), c.kind), c.ok) << c.text;
    if (c.message) {
      ASSERT_EQ(boxes.shown.size(), 1u);
      EXPECT_EQ(boxes.shown[0].text, c.message);
    }
  }
  // The logged-in owner's pause character is allowed too.
  SetOwnerKeyPath(777);
  RegWriteStringAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs", "PhonePauseChar", "p");
  // The same text was refused above. Only the owner's setting makes the letter acceptable now.
  EXPECT_EQ(CheckPhoneField("12p3", "Phone", nullptr, 0), 1);
  // Without the reset, later tests would still run as owner 777.
  SetOwnerKeyPath(0);
}

TEST(FieldChecks, FileNameAndEscapes) {
  {
    Boxes boxes;
    // A name that starts with a blank is treated like an empty one and gets the same message.
    EXPECT_EQ(CheckFileName(" name", AnyWindow()), 0);
    EXPECT_EQ(CheckFileName("", AnyWindow()), 0);
    EXPECT_EQ(CheckFileName("a:b", AnyWindow()), 0);
    // Refused as well, but without a window, which is why three boxes are counted below and not
    // four.
    EXPECT_EQ(CheckFileName("tab\there", nullptr), 0);
    EXPECT_EQ(CheckFileName("good name.txt", AnyWindow()), 1);
    ASSERT_EQ(boxes.shown.size(), 3u);
    EXPECT_EQ(boxes.shown[0].text, "You must type a filename");
    EXPECT_EQ(boxes.shown[2].text, "A filename cannot contain any of the following characters: \\/:*?\"<>|");
    EXPECT_EQ(boxes.shown[2].caption, "Error");
  }
  {
    Boxes boxes;
    // A null text has nothing to object to and passes even the strictest setting.
    EXPECT_EQ(CheckFieldText(nullptr, "Nick", 0, 1, AnyWindow()), 1);
    // The literal is split because the b would otherwise be read as another hex digit of the
    // escape.
    EXPECT_EQ(CheckFieldText("a\xFE" "b", "Nick", 0, 0, AnyWindow()), 0);
    // The apostrophe is refused only when the last number before the window is 1.
    EXPECT_EQ(CheckFieldText("it's", "Nick", 0, 0, AnyWindow()), 1);
    EXPECT_EQ(CheckFieldText("it's", "Nick", 0, 1, AnyWindow()), 0);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text, "The field 'Nick' can't contain escape chars");
    EXPECT_EQ(boxes.shown[1].text, "The field 'Nick' can't contain the char \"'\" ");
  }
  char out[32];
  // Each forbidden character, the tab included, turns into one underscore, so the length stays the
  // same.
  SanitizeFileName("a/b:c*d?e\"f<g>h|i\\j\tk", out, sizeof out);
  EXPECT_STREQ(out, "a_b_c_d_e_f_g_h_i_j_k");
  StripDashes("555-12-34", out, sizeof out);
  EXPECT_STREQ(out, "5551234");
  // There must be text on both sides of the @ and no blank anywhere.
  EXPECT_EQ(IsEmailAddress("a@b"), 1);
  EXPECT_EQ(IsEmailAddress("@b"), 0);
  EXPECT_EQ(IsEmailAddress("a@"), 0);
  EXPECT_EQ(IsEmailAddress("a b@c"), 0);
  EXPECT_EQ(IsEmailAddress(nullptr), 0);
}

TEST(Clipboard, StandardFormatNames) {
  char out[257];
  EXPECT_STREQ(GetClipboardFormatText(out, sizeof out, 1), "TEXT");
  EXPECT_STREQ(GetClipboardFormatText(out, sizeof out, 12), "WAVE");
  EXPECT_STREQ(GetClipboardFormatText(out, sizeof out, 0), "");
  // 0xC123 lies in the range for formats that programs register by name. It has no name here, so
  // the result is empty text and not null.
  EXPECT_STREQ(GetClipboardFormatText(out, sizeof out, 0xC123), "");
}

TEST(HeapStrings, Operations) {
  EXPECT_EQ(CompareStrings(nullptr, nullptr), 0);
  // A null string sorts after any text, and two nulls are equal.
  EXPECT_EQ(CompareStrings(nullptr, "a"), 1);
  EXPECT_EQ(CompareStrings("a", nullptr), -1);
  EXPECT_LT(CompareStrings("a", "b"), 0);
  char out[8];
  // The result is the distance to the separator or the end of the source, not the number of
  // characters copied. Here it is 6 although a buffer of 4 has room for only "abc", so a caller
  // can use it to move on in the source.
  EXPECT_EQ(CopyUntil("abcdef", out, '\xFE', 4), 6);
  EXPECT_STREQ(out, "abc");
  EXPECT_EQ(CopyUntil("ab\xFE" "cd", out, '\xFE', 8), 2);
  EXPECT_STREQ(out, "ab");
  char big[64];
  EXPECT_STREQ(ReplaceFirst("hello %n, %n", "%n", "Bob", big, sizeof big), "hello Bob, %n");
  // When the placeholder is missing, the replacement is added at the end after a blank, so the
  // name is never lost.
  EXPECT_STREQ(ReplaceFirst("hello", "%n", "Bob", big, sizeof big), "hello Bob");
  // The rest of the text is cut to the buffer: three characters and the terminator fit into 4.
  EXPECT_EQ(TextAfter("key=value", "=", out, 4), 1);
  EXPECT_STREQ(out, "val");
  EXPECT_EQ(TextAfter("key", "=", out, 4), 0);
  char text[] = "  both  \r\n";
  // Line ends count as trailing blanks too.
  EXPECT_STREQ(TrimTrailingBlanks(TrimLeadingBlanks(text)), "both");
  char blanks[] = "   ";
  EXPECT_STREQ(TrimTrailingBlanks(blanks), "");
  // The text N\A is treated as no value at all and gives null.
  EXPECT_EQ(StrDupUnlessNA("N\\A"), nullptr);
  EXPECT_EQ(StrDupOrNull(nullptr), nullptr);
  char* slot = StrDupOrNull("old");
  char* fresh = IntToNewString(-42);
  // The slot takes over the new string itself, so freeing the slot is the only release needed
  // here.
  EXPECT_EQ(ReplaceString(&slot, fresh), fresh);
  EXPECT_STREQ(slot, "-42");
  std::free(slot);
  std::int32_t pair[2] = {5, 6};
  ClearIntPair(pair);
  EXPECT_EQ(pair[0] + pair[1], 0);
}

TEST(MessageBoxes, TextsComeFromTheStringTable) {
  Boxes boxes(IDNO);
  // A caption number of 0 selects the program's name. Unlike in the field checks, a null window
  // does not keep the box from showing.
  EXPECT_EQ(MessageBoxById(61829, 0, MB_YESNO, nullptr), IDNO);
  EXPECT_EQ(MessageBoxById(61829, 61829, MB_OK, AnyWindow()), IDNO);
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[0].text, "160");
  EXPECT_EQ(boxes.shown[0].caption, GetAppName());
  EXPECT_EQ(boxes.shown[0].type, static_cast<UINT>(MB_YESNO));
  EXPECT_EQ(boxes.shown[1].caption, "160");
}

TEST(MessageBoxes, WithoutAHandlerTheDefaultButtonAnswers) {
  platform::SetMessageBoxHandler(nullptr);
  // With a Yes/No box the second button is No, so that is the answer when nobody is there to give
  // one.
  EXPECT_EQ(MessageBoxById(61829, 0, MB_YESNO | MB_DEFBUTTON2, nullptr), IDNO);
}

TEST(Settings, OwnerKeyPathAndInstallPaths) {
  testsupport::TempHome home;
  SetOwnerKeyPath(123456);
  // The path ends in a backslash, so it can serve as the base of the joined registry calls.
  EXPECT_STREQ(g_OwnerKeyPath, "Software\\Kestrovan\\ZEL\\Owners\\123456\\");
  EXPECT_EQ(g_OwnerKeyNumber, 123456u);
  SetOwnerKeyPath(0);
  char buffer[MAX_PATH];
  // A setting that was never written gives null, so callers must be ready for it.
  EXPECT_EQ(GetDatabaseDirSetting(buffer, sizeof buffer), nullptr);
  RegWriteStringAt(HKEY_CURRENT_USER, kProductKey, "DefaultPrefs", "DataBase", "C:\\ZEL\\Db");
  EXPECT_STREQ(GetDatabaseDirSetting(buffer, sizeof buffer), "C:\\ZEL\\Db");
  RegWriteStringAt(HKEY_CURRENT_USER, kProductKey, "DefaultPrefs", "UIN Dir", "C:\\Uins");
  EXPECT_STREQ(GetUinDirSetting(buffer, sizeof buffer), "C:\\Uins");
  BCRegKey key;
  ASSERT_TRUE(key.Create(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\ZEL.exe"));
  // The null name writes the key's default value, which holds the full path of the program; the
  // directory has a value of its own.
  key.WriteString(nullptr, "C:\\ZEL\\ZEL.exe");
  key.WriteString("Path", "C:\\ZEL");
  key.Close();
  EXPECT_STREQ(GetAppPathSetting(buffer, sizeof buffer), "C:\\ZEL\\ZEL.exe");
  EXPECT_STREQ(GetAppPathDirSetting(buffer, sizeof buffer), "C:\\ZEL");
  EXPECT_EQ(GetAgentPathSetting(buffer, sizeof buffer), nullptr);
  EXPECT_EQ(GetProgramFilesDir(buffer, sizeof buffer), nullptr);
}

TEST(SoundEvents, PlayTheSchemeFileAsynchronously) {
  testsupport::TempHome home;
  std::vector<std::pair<std::string, DWORD>> played;
  // The recorder refers to the local list, so it is removed again before the list is checked and
  // goes out of scope.
  platform::SetSoundRecorder([&](const char* sound, DWORD flags, const void*, std::size_t) {
    played.emplace_back(sound ? sound : "", flags);
  });
  // There is no entry for this event yet, so nothing may be played, not even a default sound.
  PlaySoundEvent("ZELChatPage");
  EXPECT_TRUE(played.empty());
  BCRegKey key;
  ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, "AppEvents\\Schemes\\Apps\\ZEL\\ZELChatPage\\.current"));
  key.WriteString(nullptr, "C:\\Sounds\\page.wav");
  key.Close();
  PlaySoundEvent("ZELChatPage");
  platform::SetSoundRecorder(nullptr);
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].first, "C:\\Sounds\\page.wav");
  // The asynchronous flag lets the caller go on while the sound plays.
  EXPECT_EQ(played[0].second, static_cast<DWORD>(SND_FILENAME | SND_ASYNC));
}

// The scheme is read once per event name and kept until the registry
// changes: a hundred events read it once, and a new file written in between
// is the one played next.
TEST(SoundEvents, TheSchemeIsReadOnceUntilTheRegistryChanges) {
  testsupport::TempHome home;
  std::vector<std::string> played;
  platform::SetSoundRecorder([&](const char* sound, DWORD, const void*, std::size_t) {
    played.emplace_back(sound ? sound : "");
  });
  BCRegKey key;
  ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, "AppEvents\\Schemes\\Apps\\ZEL\\ZELOnline\\.current"));
  key.WriteString(nullptr, "C:\\Sounds\\online.wav");
  PlaySoundEvent("ZELOnline");
  // Taken after the first event, which is the one allowed to read the registry.
  const std::uint64_t before = platform::RegistryTransactionCount();
  for (int i = 0; i < 100; ++i) PlaySoundEvent("ZELOnline");
  EXPECT_EQ(platform::RegistryTransactionCount(), before) << "events after the first read nothing";
  // The key stayed open during the loop; it is this write that makes the kept file name out of
  // date.
  key.WriteString(nullptr, "C:\\Sounds\\other.wav");
  key.Close();
  PlaySoundEvent("ZELOnline");
  platform::SetSoundRecorder(nullptr);
  // One event, then a hundred, then one after the change make 102. Index 100 is the last with the
  // old file.
  ASSERT_EQ(played.size(), 102u);
  EXPECT_EQ(played[100], "C:\\Sounds\\online.wav");
  EXPECT_EQ(played[101], "C:\\Sounds\\other.wav");
}

// A stand-in for the maker's dial-up library, answering from a table.
struct FakeRas {
  static DWORD Enumerate(void* entries, DWORD* size, DWORD* count) {
    // Fails unless the caller has filled in the buffer size and the size field of the first entry,
    // so the probe's preparation of the call is tested too.
    if (*size != 4120) return 1;
    DWORD first;
    std::memcpy(&first, entries, 4);
    if (first != kRasConnSize) return 1;
    for (DWORD i = 0; i < links; ++i) {
      // Handles run from 100 up, and each is placed 4 bytes into its entry, right after the size
      // field.
      DWORD handle = 100 + i;
      std::memcpy(static_cast<BYTE*>(entries) + i * kRasConnSize + 4, &handle, 4);
    }
    *count = links;
    return 0;
  }
  static DWORD Status(DWORD handle, void* status) {
    // Only the last link can be connected. With two links that is handle 101, so a probe that
    // looked at the first alone would miss it.
    DWORD state = (connected && handle == 100 + links - 1) ? kRasConnectedState : 0;
    std::memcpy(static_cast<BYTE*>(status) + 4, &state, 4);
    return 0;
  }
  static DWORD links;
  static bool connected;
};
DWORD FakeRas::links = 0;
bool FakeRas::connected = false;

TEST(DialupProbe, WithoutTheLibraryTheProbeIsOff) {
  testsupport::TempHome home;
  // The state is kept between calls, so it must start as unknown for the probe to look for the
  // library.
  g_DialupState = DIALUP_UNKNOWN;
  EXPECT_EQ(LoadDialupLibrary(), 0);
  EXPECT_EQ(GetDialupState(), DIALUP_UNAVAILABLE);
  // Asked a second time, the answer must stay the same.
  EXPECT_EQ(GetDialupState(), DIALUP_UNAVAILABLE);
  EXPECT_EQ(UnloadDialupLibrary(), 0);
}

TEST(DialupProbe, StateFollowsTheLinks) {
  // The made-up handle and the two function pointers are put in by hand, so the probe works with
  // the table above and no library is loaded.
  g_DialupLibrary = reinterpret_cast<HMODULE>(static_cast<INT_PTR>(0x55));
  g_BRasEnumConnections = &FakeRas::Enumerate;
  g_BRasGetConnectStatus = &FakeRas::Status;
  struct Step { DWORD links; bool connected; int state; };
  g_DialupState = DIALUP_UNKNOWN;
  // The steps build on one another, because the state remembers a connection. No links at first
  // means NONE, but once a link has been up, the same empty list means LOST, until a new
  // connection sets it back.
  const Step steps[] = {{0, false, DIALUP_NONE}, {2, true, DIALUP_CONNECTED}, {2, false, DIALUP_LOST},
                        {0, false, DIALUP_LOST}, {1, true, DIALUP_CONNECTED}, {1, false, DIALUP_LOST}};
  for (const Step& s : steps) {
    FakeRas::links = s.links;
    FakeRas::connected = s.connected;
    EXPECT_EQ(GetDialupState(), s.state);
  }
  // The last step left one link that is not connected. Starting from NONE this stays NONE, since
  // nothing was up that could have been lost.
  g_DialupState = DIALUP_NONE;
  EXPECT_EQ(GetDialupState(), DIALUP_NONE);
  DisableDialupProbe();
  // Even a live connection must not bring the probe back once it is switched off.
  FakeRas::connected = true;
  EXPECT_EQ(GetDialupState(), DIALUP_UNAVAILABLE);
  // Cleared by hand, since the made-up handle must not reach code that expects a real library.
  g_DialupLibrary = nullptr;
  g_BRasEnumConnections = nullptr;
  g_BRasGetConnectStatus = nullptr;
  g_DialupState = DIALUP_UNKNOWN;
}

}  // namespace
