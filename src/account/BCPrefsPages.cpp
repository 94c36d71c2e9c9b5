/*
 * Creates the page for each preferences tab and holds what the pages have in common: reloading on
 * request, stepping a number with the arrows and checking it. A tab number leads to a caption and
 * a page, with a blank page standing in for a phone page that cannot be had. Number fields are
 * checked with CheckNumber before Number converts them, since the conversion itself reports no
 * error.
 */
#include "account/BCPrefsPages.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "account/BCConnectionPrefsPage.h"
#include "account/BCEmailPrefsPage.h"
#include "account/BCEventsPrefsPage.h"
#include "account/BCExternalAppsPrefsPage.h"
#include "account/BCFilesPrefsPage.h"
#include "account/BCListPrefsPage.h"
#include "account/BCMailCheckPrefsPage.h"
#include "account/BCRandomChatPrefsPage.h"
#include "account/BCServersPrefsPage.h"
#include "account/BCStatusPrefsPage.h"
#include "core/BCServerConfig.h"
#include "core/seams/BCPhoneBookSeam.h"
#include "data/BCExternalApp.h"
#include "data/BCNumberedRecords.h"
#include "data/BCOwner.h"
#include "data/BCUtil.h"
#include "platform/ctl/WinCommonControls.h"
#include "resources/ids.h"

namespace {

// Indexed by tab number, so the order has to follow the PREFS_TAB_ values.
constexpr const char* kCaptions[kPrefsTabCount] = {
    "Contacts", "Events",  "Status",     "Files",       "E-mail", "Mail Check",
    "Programs", "Servers", "Connection", "Random Chat", "Phone",
};

// At most four decimal digits: 1000 and below, never an overflow.
bool SmallDecimal(const char* text) {
  // Null counts as empty and is refused. The cast to unsigned char is needed because isdigit is
  // undefined for negative char values.
  const std::size_t length = text ? std::strlen(text) : 0;
  return length > 0 && length <= 4 &&
         std::all_of(text, text + length, [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// The phone book's page when it is there, else a blank one.
BCDialogPage* PhonePage(BCOwner* owner) {
  auto* make = PhoneBookOps().MakePhoneLocationsPage;
  CWnd* made = make ? make(owner) : nullptr;
  if (auto* page = dynamic_cast<BCDialogPage*>(made)) return page;
  // Reached when nothing was made, where delete does nothing, or when the window made is not a
  // page and would otherwise leak.
  delete made;
  return new BCBlankPrefsPage(owner);
}

}  // namespace

const char* PrefsTabCaption(int tab) { return tab >= 0 && tab < kPrefsTabCount ? kCaptions[tab] : ""; }

// The caller receives a new page, or null for a number that is no tab; the dialog then puts a
// blank page there.
BCDialogPage* MakePrefsPage(int tab, BCOwner* owner) {
  switch (tab) {
    case PREFS_TAB_LIST: return new BCListPrefsPage(owner);
    case PREFS_TAB_EVENTS: return new BCEventsPrefsPage(owner);
    case PREFS_TAB_STATUS: return new BCStatusPrefsPage(owner);
    case PREFS_TAB_FILES: return new BCFilesPrefsPage(owner);
    case PREFS_TAB_EMAIL: return new BCEmailPrefsPage(owner);
    case PREFS_TAB_MAIL_CHECK: return new BCMailCheckPrefsPage(owner);
    case PREFS_TAB_EXTERNAL_APPS: return new BCExternalAppsPrefsPage(owner);
    case PREFS_TAB_SERVERS: return new BCServersPrefsPage(owner);
    case PREFS_TAB_CONNECTION: return new BCConnectionPrefsPage(owner);
    case PREFS_TAB_RANDOM_CHAT: return new BCRandomChatPrefsPage(owner);
    case PREFS_TAB_PHONE: return PhonePage(owner);
    default: return nullptr;
  }
}

// ---- the blank page ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(BCBlankPrefsPage, BCDialogPage)
  ON_MESSAGE(WM_SERVER_LIST_CHANGED, OnServerListChanged)
  ON_MESSAGE(WM_EXTERNAL_APP_CHANGED, OnExternalAppChanged)
END_MESSAGE_MAP()

BCBlankPrefsPage::BCBlankPrefsPage(BCOwner* owner) : BCDialogPage(owner, IDD_PREFS_BLANK, 0) {}

// A message with add 0 is a removal and hands the entry over, so even a page that shows nothing
// must delete it. With add set the entry is not this page's to free.
LRESULT BCBlankPrefsPage::OnServerListChanged(WPARAM add, LPARAM entry) {
  if (!add) delete reinterpret_cast<BCServerEntry*>(entry);
  return 0;
}

// The same rule as for server entries: a removed program is deleted here, an added one is left
// alone.
LRESULT BCBlankPrefsPage::OnExternalAppChanged(WPARAM add, LPARAM app) {
  if (!add) delete reinterpret_cast<BCExternalApp*>(app);
  return 0;
}

// ---- what the general pages share ------------------------------------------------

int PrefsSpinValue(const char* text, int delta, bool* valid) {
  *valid = false;
  // A text with a blank, a sign or more than four characters ends here, with valid still false and
  // the minimum as the value.
  if (!SmallDecimal(text)) return kPrefsMinNumber;
  const int value = std::atoi(text);
  // Four digits reach 9999, so the range still has to be tested.
  if (value < kPrefsMinNumber || value > kPrefsMaxNumber) return kPrefsMinNumber;
  *valid = true;
  // The delta is subtracted: "12" with a delta of -1 gives 13, held within the limits.
  return std::clamp(value - delta, kPrefsMinNumber, kPrefsMaxNumber);
}

BEGIN_MESSAGE_MAP(BCPrefsPage, BCAccountPage)
  ON_MESSAGE(WM_PAGE_LOAD, OnPageLoad)
END_MESSAGE_MAP()

BCPrefsPage::BCPrefsPage(BCOwner* owner, UINT templateId, DWORD helpId)
    : BCAccountPage(owner, templateId, helpId), m_owner(owner) {}

// Handles WM_PAGE_LOAD, which the dialog sends after restoring the defaults; LoadPage is the
// derived page's own.
LRESULT BCPrefsPage::OnPageLoad(WPARAM, LPARAM) {
  LoadPage();
  return 0;
}

void BCPrefsPage::StepSpin(int editId, NMHDR* header, LRESULT* result) {
  bool valid = false;
  // An unusable text is replaced by the minimum and gives the result 0. After a valid step the
  // result is 1, which keeps the up-down control's own position unchanged.
  const int value = PrefsSpinValue(Text(editId), reinterpret_cast<NMUPDOWN*>(header)->iDelta, &valid);
  SetNumber(editId, value);
  *result = valid ? 1 : 0;
}

bool BCPrefsPage::CheckNumber(int editId, const char* fieldName) {
  return CheckIntegerField(TextTrimmedLeft(editId), fieldName, kPrefsMinNumber, kPrefsMaxNumber, m_hWnd) != 0;
}

// Trims the text as CheckNumber does. It gives 0 for a text that is no number, so it is meant for
// fields already checked.
int BCPrefsPage::Number(int editId) const { return std::atoi(TextTrimmedLeft(editId)); }
