/*
 * Opens the phone book's windows and turns a user's stored phone location into dialled tones. The
 * launchers describe each window in a launch row and take its maker from the installed phone book
 * table, while the address book is registered by hand. Dialing runs from DialPhoneEntry through
 * BuildDialString to StartToneDialing. The prefixes and the current location come from
 * g_CurrentOwner, so nothing is dialled without an owner.
 */
#include "core/seams/BCPhoneBookLaunchers.h"

#include <cstring>
#include <string>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "data/BCUtil.h"
#include "data/BCWindowRegistry.h"
#include "platform/gdi/WinGdi.h"
#include "platform/wm/WinPaint.h"

namespace {

// Turns null into an empty string, so the comparisons and concatenations below accept unset
// fields, and null and "" compare as equal.
std::string TextOf(const char* text) { return text ? text : ""; }

// Set: neither empty nor a single blank.
bool IsSet(const char* text) { return text && *text && std::strcmp(text, " ") != 0; }

// The main window's large-fonts flag: the screen has 120 pixels to the
// logical inch.
int ScreenHasLargeFonts() {
  HDC screen = ::GetDC(nullptr);
  // Read before the device context is released. Only exactly 120 counts as large: 96 and 144 both
  // give 0.
  const int large = GetDeviceCaps(screen, LOGPIXELSX) == 120 ? 1 : 0;
  ::ReleaseDC(nullptr, screen);
  return large;
}

}  // namespace

int OpenDialingWindow(BCContact* user, BCEventRecord* reminder) {
  if (!user) return 0;
  const BCLaunchRow row{WK_DIAL_WINDOW, KEY_NONE, 1616, BCLaunchShow::Show, "dialing window"};
  return LaunchWindow(user->m_windows, row, PhoneBookOps().MakeDialingDialog, user, reminder);
}

int OpenDialing(BCContact* user) {
  if (!user) return 0;
  const BCLaunchRow row{WK_DIAL_COMMAND, KEY_NONE, 1616, BCLaunchShow::Show, "dialing window"};
  // The typed null tells the maker that this window belongs to no reminder.
  return LaunchWindow(user->m_windows, row, PhoneBookOps().MakeDialingDialog, user,
                      static_cast<BCEventRecord*>(nullptr));
}

int OpenPhoneDetails(BCContact* user, HWND parent) {
  if (!user) return 0;
  const BCLaunchRow row{WK_PHONE_DETAILS, KEY_NONE, 1621, BCLaunchShow::Show, "phone details"};
  return LaunchWindow(user->m_windows, row, PhoneBookOps().MakePhoneDetailsDialog, user, parent);
}

int OpenPhoneReply(BCContact* user, const char* reply, HWND requestWindow) {
  if (!user) return 0;
  BCWindowRegistry* owner = launch::OwnerWindows();
  if (!owner) return launch::NoOwner("phone reply window");
  // These windows sit in the owner's registry, not the user's, so the user's number is the key
  // that keeps one contact's reply apart from another's.
  const BCLaunchRow row{WK_PHONE_REPLY, static_cast<int>(user->m_number), 1609, BCLaunchShow::Show,
                        "phone reply window"};
  return LaunchWindow(*owner, row, PhoneBookOps().MakePhoneReplyDialog, user, reply, requestWindow);
}

// Joins prefix, country code, area code and number with dashes, choosing the parts by comparing
// the entry with the owner's current location. Without a current location, the number stands
// alone. The output must hold 256 bytes; it is emptied first, so every false return leaves an
// empty string.
bool BuildDialString(BCContact* user, int index, char* output) {
  constexpr std::size_t kDialArea = 256;
  output[0] = '\0';
  if (!user || !g_CurrentOwner || index < 0 || index >= user->m_phoneLocations.GetCount()) return false;
  const BCPhoneLocation* entry = user->m_phoneLocations.GetLocation(index);
  const BCPhoneLocation* current = g_CurrentOwner->m_phoneLocationList.FindCurrent();
  const BCOwner& owner = *g_CurrentOwner;
  std::string dial;
  // Another country: with international prefix "00", country code 44, area "020" and number
  // "5551234", the result is "00-44-20-5551234".
  if (current && TextOf(entry->m_country) != TextOf(current->m_country)) {
    if (IsSet(owner.m_internationalPrefix)) dial = TextOf(owner.m_internationalPrefix) + "-";
    dial += std::to_string(static_cast<WORD>(GetCountryCode(entry->m_country))) + "-";
    if (IsSet(entry->m_areaCode)) {
      const char* area = entry->m_areaCode;
      // Drops a single leading zero, as the area code follows a country code here: "020" becomes
      // "20", while "20" stays as it is.
      dial += std::string(area[0] == '0' ? area + 1 : area) + "-";
    }
  } else if (current) {
    if (IsSet(owner.m_localDialPrefix)) dial = TextOf(owner.m_localDialPrefix) + "-";
    if (IsSet(entry->m_areaCode) && TextOf(entry->m_areaCode) != TextOf(current->m_areaCode)) {
      // Assigns rather than appends, so the long-distance prefix replaces the local one. With
      // local prefix "9" and long-distance prefix "1", area "212" called from "415" gives
      // "1-212-5551234"; from "212" it gives "9-5551234".
      dial = IsSet(owner.m_longDistancePrefix) ? TextOf(owner.m_longDistancePrefix) + "-" : std::string();
      dial += TextOf(entry->m_areaCode) + "-";
    }
  }
  dial += TextOf(entry->m_number);
  // The longest text that fits is 255 characters, as the copy below adds the terminating zero.
  if (dial.size() >= kDialArea) return false;
  std::memcpy(output, dial.c_str(), dial.size() + 1);
  return true;
}

int DialPhoneEntry(int command, BCContact* user) {
  constexpr int kQuickDialCommand = 33568;
  const int index = command - kQuickDialCommand;
  // Repeats the checks of BuildDialString, so a false answer from it below can only mean that the
  // text is too long. Command 33570 gives index 2, the third location.
  if (!user || !g_CurrentOwner || index < 0 || index >= user->m_phoneLocations.GetCount()) return 0;
  char dial[256];
  if (!BuildDialString(user, index, dial))
    return least::Say(0, "phone location %d of %u not dialled: its dial text is too long", index, user->m_number);
  return StartToneDialing(dial);
}

// The address book makes and shows its frame itself; it is only
// registered here.
int OpenAddressBook() {
  const BCLaunchRow row{WK_ADDRESS_BOOK, KEY_NONE, 0, BCLaunchShow::TemplateVisible, "address book"};
  BCWindowRegistry* owner = launch::OwnerWindows();
  if (!owner) return launch::NoOwner(row.what);
  // An address book that is already open is activated instead of making a second one.
  if (launch::ActivateOpen(*owner, row)) return 1;
  auto* make = PhoneBookOps().MakeAddressBookWindow;
  CWnd* frame = make ? make(&g_Contacts, ScreenHasLargeFonts()) : nullptr;
  if (!frame) return least::Say(0, "%s not opened", row.what);
  // Registered only after the maker has returned a frame; this entry is what ActivateOpen looks
  // for on the next call.
  owner->Add(frame, row.kind, row.key, 0);
  return least::Say(1, "%s opened", row.what);
}
