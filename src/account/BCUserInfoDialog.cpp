/*
 * Runs the user information window around one counter, m_pendingReplies. OnUpdate asks the server
 * for a user's basic and detail parts or, for the owner's own record, validates the pages, checks
 * the password and sends the changed parts. The answers come back as window messages: a handler
 * counts its reply off, then brings the result into the record and the pages, and saves. While
 * replies are awaited the Update button is disabled, which keeps a second round from starting.
 * Pending requests must be unregistered before the window goes or turns to another record.
 */
#include "account/BCUserInfoDialog.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCDesktopStarts.h"
#include "core/BCLoginFlow.h"
#include "core/BCOwners.h"
#include "core/BCRequests.h"
#include "core/BCResults.h"
#include "core/BCSharedIcons.h"
#include "core/seams/BCIntegrationSeam.h"
#include "core/seams/BCUiDialogsSeam.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCListItem.h"
#include "data/BCOwner.h"
#include "data/BCPacket.h"
#include "data/BCSeams.h"
#include "data/BCUtil.h"
#include "data/BCWindowRegistry.h"
#include "platform/ctl/WinAnimate.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"
#include "ui/BCFetchUserDialog.h"
#include "ui/BCPasswordDialog.h"
#include "ui/BCTabDialog.h"

namespace {

constexpr const char* kWindowName = "Info";
constexpr int kInfoIcon = 7;
constexpr DWORD kOwnerHelp = 60;
constexpr DWORD kUserHelp = 50;
constexpr int kPageCount = 5;
// PageAt and the template list in OnInitDialog use the same index, so a tab moved here must be
// moved there too.
constexpr const char* kTabNames[kPageCount] = {"Main", "Address", "More", "Info/About", "My Notes"};
constexpr const char* kWhitePagesLink = "Whitepages";
constexpr int kLongestWireText = -1;
constexpr std::size_t kDetailSize = 256;
constexpr int kOwnerNamePart = 14;

// ReadString hands over a buffer that is released with free, hence the deleter. The copy passes
// through a 256 byte buffer, which bounds what one field of a reply can put into the record.
std::string ReadCutText(BCPacket* packet) {
  std::unique_ptr<char, decltype(&std::free)> text(packet->ReadString(kLongestWireText), &std::free);
  char cut[kDetailSize];
  CopyTextCut(cut, sizeof cut, text.get());
  return cut;
}

BCPacket* PacketOf(LPARAM lParam) { return reinterpret_cast<BCPacket*>(lParam); }

}  // namespace

// Everything is read into locals and stored only after the last read, so an exception halfway, at
// the phone for instance, leaves the record as it was. The reads follow the packet's field order,
// in which the zip comes last, apart from the rest of the address; a read moved or dropped would
// shift those after it.
bool ReadExtendedDetails(BCPacket* packet, BCContact* contact) {
  std::string city, state, phone, homepage, about;
  std::int16_t country = 0, age = 0;
  signed char zone = 0;
  BYTE gender = 0;
  std::int32_t zip = 0;
  try {
    packet->Seek(0);
    packet->ReadInt();  // the user's number
    city = ReadCutText(packet);
    country = packet->ReadShort();
    zone = static_cast<signed char>(packet->ReadByte());
    state = ReadCutText(packet);
    age = packet->ReadShort();
    gender = packet->ReadByte();
    phone = ReadCutText(packet);
    homepage = ReadCutText(packet);
    about = ReadCutText(packet);
    zip = packet->ReadInt();
  } catch (const ZCException&) {
    return false;
  }
  contact->m_timeZone = zone;
  contact->m_zip = zip;
  contact->SetCity(city.c_str());
  contact->m_country = country;
  contact->SetState(state.c_str());
  contact->m_age = age;
  contact->m_gender = gender;
  contact->SetPhone(phone.c_str());
  contact->SetHomepage(homepage.c_str());
  contact->SetAbout(about.c_str());
  return true;
}

void ClearExtendedDetails(BCContact* contact) {
  for (auto set : {&BCContact::SetCity, &BCContact::SetState, &BCContact::SetPhone, &BCContact::SetHomepage,
                   &BCContact::SetAbout})
    (contact->*set)("");
  // Minus one means not given: ShowNumber turns it into "Not Entered" for other users, and
  // HasCountry rejects it, so the address page computes no local time from the zone, which is left
  // as it was.
  contact->m_country = -1;
  contact->m_age = -1;
  contact->m_zip = -1;
  contact->m_gender = 0;
}

// The first two reply messages answer a fetch, the two saved messages answer the owner's update,
// and WM_REQUEST_FAILED ends either kind of round.
BEGIN_MESSAGE_MAP(BCUserInfoDialog, BCDialog)
  ON_WM_CREATE()
  ON_COMMAND(IDC_INFO_DONE, OnDone)
  ON_COMMAND(IDC_INFO_UPDATE, OnUpdate)
  ON_COMMAND(IDC_INFO_WHITE_PAGES, OnWhitePages)
  ON_COMMAND(IDC_INFO_UNLIST, OnUnlist)
  ON_NOTIFY(TCN_SELCHANGE, IDC_INFO_TABS, OnTabChange)
  {WM_HELP, 0, 0, 0, ZEL_MSG_THUNK(return static_cast<ThisClass*>(t_)->OnHelp(reinterpret_cast<HELPINFO*>(l_));)},
  ON_MESSAGE(WM_USER_INFO_REPLY, OnBasicInfo)
  ON_MESSAGE(WM_USER_EXT_INFO_REPLY, OnExtendedInfo)
  ON_MESSAGE(WM_BASIC_INFO_SAVED, OnBasicUpdated)
  ON_MESSAGE(WM_DETAILS_SAVED, OnExtendedUpdated)
  ON_MESSAGE(WM_REQUEST_FAILED, OnConnectionLost)
END_MESSAGE_MAP()

namespace {

// An absent text counts as missing, an empty one does not.
int FetchOnOpen(int embedded, const BCContact* contact, int forceFetch) {
  // The embedded pane does not fetch on opening, even with forceFetch; there the user has to press
  // Update.
  if (embedded || !contact || !IsConnected()) return 0;
  return forceFetch || !contact->m_email || !contact->m_about ? 1 : 0;
}

bool IsOwnerRecord(const BCContact* contact) { return contact && contact->GetListKind() == KIND_OWNER; }

}  // namespace

BCUserInfoDialog::BCUserInfoDialog(int embedded, BCContact* contact, int forceFetch, CWnd* parent)
    : BCDialog(contact, embedded ? IDD_USER_INFO_EMBEDDED : IDD_USER_INFO, GetSharedIcon(kInfoIcon), kWindowName,
               IsOwnerRecord(contact) ? kOwnerHelp : kUserHelp, parent),
      m_embedded(embedded),
      m_mainPage(contact, this),
      m_addressPage(contact, this),
      m_morePage(contact, this),
      m_aboutPage(contact, this),
      m_fetchOnOpen(FetchOnOpen(embedded, contact, forceFetch)) {
  // Stands in the body because NotesAllowed reads m_embedded and m_context, which are set by now.
  if (NotesAllowed()) m_notesPage = new BCUserInfoNotesPage(contact, this);
}

BCUserInfoDialog::~BCUserInfoDialog() {
  // A reply arriving later would otherwise be sent to a window that no longer exists.
  g_PendingRequests.Unregister(this);
  delete m_notesPage;
}

bool BCUserInfoDialog::ForOwner() const { return IsOwnerRecord(m_context); }

bool BCUserInfoDialog::NotesAllowed() const {
  // The pane gets its records later through SetContact, so it needs a notes page even when it
  // opens without a record.
  if (m_embedded) return true;
  return m_context && !m_context->m_temporary && m_context->GetListKind() != KIND_OWNER &&
         m_context->GetListKind() != KIND_FOUND;
}

// Gives null for the notes tab when that page was not made, and for an index out of range, such as
// the -1 of a tab control without a selection. Callers that loop over all five tabs have to check.
BCUserInfoPage* BCUserInfoDialog::PageAt(int tab) {
  BCUserInfoPage* pages[kPageCount] = {&m_mainPage, &m_addressPage, &m_morePage, &m_aboutPage, m_notesPage};
  return tab >= 0 && tab < kPageCount ? pages[tab] : nullptr;
}

int BCUserInfoDialog::OnCreate(LPCREATESTRUCT cs) {
  const int answer = BCDialog::OnCreate(cs);
  // A modal window keeps its parent disabled, so it must not be minimized out of sight.
  if (m_modal) ::SetWindowLong(m_hWnd, GWL_STYLE, ::GetWindowLong(m_hWnd, GWL_STYLE) & ~WS_MINIMIZEBOX);
  return answer;
}

BOOL BCUserInfoDialog::OnInitDialog() {
  BCDialog::OnInitDialog();
  m_tabs.SubclassDlgItem(IDC_INFO_TABS, this);
  const UINT templates[kPageCount] = {IDD_USER_INFO_MAIN, IDD_USER_INFO_ADDRESS, IDD_USER_INFO_MORE,
                                      IDD_USER_INFO_TEXT, IDD_USER_INFO_TEXT};
  for (int i = 0; i < kPageCount; ++i)
    if (BCUserInfoPage* page = PageAt(i)) page->CreatePage(templates[i], this);

  // Embedded, even the owner's record gets the plain "Update" wording, in step with OnUpdate,
  // which only fetches there.
  const bool owner = ForOwner() && !m_embedded;
  SetDlgItemText(IDC_INFO_UPDATE, owner ? "Save" : "Update");
  if (m_embedded) {
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_INFO_DONE), SW_HIDE);
  } else {
    SetDlgItemText(IDC_INFO_DONE, owner ? "Cancel" : "Done");
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_INFO_UNLIST), owner ? SW_SHOW : SW_HIDE);
  }
  for (int i = 0; i < kPageCount; ++i)
    if (PageAt(i)) m_tabs.InsertItem(i, kTabNames[i]);
  // The room left for the pages depends on the tab row, so the tabs are inserted first.
  LayoutPages();
  SendDlgItemMessage(IDC_INFO_ANIMATION, ACM_OPEN, 0, static_cast<LPARAM>(IDA_WAITING));
  if (!m_embedded && m_context) {
    CString caption;
    caption.Format(ForOwner() ? "ZEL Global Directory - User Info On: %s" : "User Info On: %s",
                   m_context->GetDisplayName());
    SetWindowText(caption);
    // Has to follow the creation of the pages, which OnUpdate and the reply handlers work on.
    if (m_fetchOnOpen) OnUpdate();
  }
  PlaceAnimation();
  if (m_embedded && !m_context) ::EnableWindow(::GetDlgItem(m_hWnd, IDC_INFO_UPDATE), FALSE);
  return TRUE;
}

void BCUserInfoDialog::LayoutPages() {
  CWnd* pages[kPageCount];
  for (int i = 0; i < kPageCount; ++i) pages[i] = PageAt(i);
  PlacePagesInTabArea(m_hWnd, m_tabs, pages, kPageCount);
  // m_currentPage must name the visible page, since OnTabChange hides whatever it points to.
  m_currentPage = &m_mainPage;
  m_mainPage.ShowWindow(SW_SHOW);
}

void BCUserInfoDialog::PlaceAnimation() {
  HWND animation = ::GetDlgItem(m_hWnd, IDC_INFO_ANIMATION);
  HWND update = ::GetDlgItem(m_hWnd, IDC_INFO_UPDATE);
  if (!animation || !update) return;
  RECT tabs{}, button{}, own{};
  m_tabs.GetWindowRect(&tabs);
  ::GetWindowRect(update, &button);
  ::GetWindowRect(animation, &own);
  // Aligns the animation's right edge with the tabs and its bottom with the Update button. With
  // the tabs ending at 400 and an animation 32 wide, its left edge is 368, in screen coordinates
  // until ScreenToClient converts them.
  POINT corner{tabs.right - (own.right - own.left), button.bottom - (own.bottom - own.top)};
  ::ScreenToClient(m_hWnd, &corner);
  ::SetWindowPos(animation, nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void BCUserInfoDialog::SetContext(BCContact* record) {
  BCDialog::SetContext(record);
  for (int i = 0; i < kPageCount; ++i)
    if (BCUserInfoPage* page = PageAt(i)) page->SetContext(record);
}

int BCUserInfoDialog::CanClose() {
  // The password dialog runs inside CheckOwnerPassword, still on the stack, so this window cannot
  // go yet. The password dialog is told to close, the wish is noted, and CheckOwnerPassword posts
  // the close again once the dialog has ended without OK.
  if (m_passwordDialog) {
    m_closeRequested = 1;
    m_passwordDialog->PostMessage(WM_CLOSE_DIALOG);
    return 0;
  }
  for (int i = 0; i < kPageCount; ++i)
    if (BCUserInfoPage* page = PageAt(i); page && !page->CanClose()) return 0;
  return 1;
}

// The order matters: the old record's replies are cut off first, then its notes are saved while
// the notes page still points to it, and only then do the pages move to the new record.
void BCUserInfoDialog::SetContact(BCContact* contact) {
  g_PendingRequests.Unregister(this);
  m_pendingReplies = 0;
  SendDlgItemMessage(IDC_INFO_ANIMATION, ACM_STOP, 0, 0);
  if (m_notesPage) m_notesPage->SaveNotes();
  m_context = contact;
  for (int i = 0; i < kPageCount; ++i)
    if (BCUserInfoPage* page = PageAt(i)) page->SetContact(contact);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_INFO_UPDATE), contact ? TRUE : FALSE);
}

void BCUserInfoDialog::Wait() {
  // Repeats without end, from the first frame to the last, until ACM_STOP.
  SendDlgItemMessage(IDC_INFO_ANIMATION, ACM_PLAY, static_cast<WPARAM>(-1), MAKELONG(0, 0xFFFF));
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_INFO_UPDATE), FALSE);
}

void BCUserInfoDialog::EnableOwnerInputs(BOOL enable) {
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_INFO_UNLIST), enable);
  // Only the four directory pages, which always exist; the notes are local and stay editable
  // during an update.
  for (int i = 0; i < 4; ++i) ::EnableWindow(PageAt(i)->m_hWnd, enable);
}

// Of two awaited replies the first lowers the count to 1 and changes nothing else; the second
// reaches 0, stops the animation and enables Update.
void BCUserInfoDialog::ReplyArrived() {
  if (--m_pendingReplies > 0) return;
  m_pendingReplies = 0;
  SendDlgItemMessage(IDC_INFO_ANIMATION, ACM_STOP, 0, 0);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_INFO_UPDATE), TRUE);
}

void BCUserInfoDialog::ShowError(int code) {
  // The box runs its own message loop, in which another failure can arrive; the flag keeps a
  // second box from opening over the first.
  if (m_inErrorBox) return;
  m_inErrorBox = 1;
  ShowErrorBox(code, m_hWnd);
  m_inErrorBox = 0;
}

void BCUserInfoDialog::OnUpdate() {
  if (!m_context) return;
  if (!ForOwner() || m_embedded) {
    RequestUserInfo(m_context->m_number, this);
    RequestUserDetails(m_context->m_number, this);
    // Basic information and details are separate requests, each with its own reply message.
    m_pendingReplies = 2;
    Wait();
    return;
  }
  bool basic = false, details = false;
  if (!ValidateOwnerPages(&basic, &details)) return;
  if (!CheckOwnerPassword()) return;
  if (!basic && !details) return;
  Wait();
  // The pages are read again by Commit when the reply comes, so they are locked to keep the
  // committed values equal to the sent ones.
  EnableOwnerInputs(FALSE);
  SendOwnerUpdate(basic, details);
}

// A page answers -1 for unchanged, 0 for invalid and 1 for changed and valid. The three detail
// pages share one request and count once: a new nick, city and phone make two awaited replies, not
// three. An invalid page sets the count back to 0, so that no round seems to be under way.
int BCUserInfoDialog::ValidateOwnerPages(bool* basic, bool* details) {
  m_pendingReplies = 0;
  const int main = m_mainPage.Validate();
  if (main == 0) return 0;
  if (main == 1) {
    ++m_pendingReplies;
    *basic = true;
  }
  for (BCUserInfoPage* page : {static_cast<BCUserInfoPage*>(&m_addressPage), static_cast<BCUserInfoPage*>(&m_morePage),
                               static_cast<BCUserInfoPage*>(&m_aboutPage)}) {
    const int answer = page->Validate();
    if (answer == 0) {
      m_pendingReplies = 0;
      return 0;
    }
    if (answer == 1) *details = true;
  }
  if (*details) ++m_pendingReplies;
  return 1;
}

// At medium security or higher the owner's stored password is asked for
// first (the dialog checks it itself; it is never copied out of it).
int BCUserInfoDialog::CheckOwnerPassword() {
  auto* owner = dynamic_cast<BCOwner*>(m_context);
  // A record that is not a BCOwner object is checked against the current owner's security level.
  if (!owner) owner = g_CurrentOwner;
  if (!owner || owner->m_securityLevel < SECURITY_MEDIUM) return 1;
  auto* runModal = UiDialogOps().RunModal;
  if (!runModal) return 0;
  // Kept in the member while the modal loop runs, because that is how CanClose finds the dialog.
  m_passwordDialog = new BCPasswordDialog(owner->GetDisplayName(), nullptr, 0, IDS_PASSWORD_CAPTION,
                                          IDS_INFO_PASSWORD_PROMPT, 0, 0, this);
  const int answer = runModal(m_passwordDialog, IDD_PASSWORD);
  m_passwordDialog = nullptr;
  if (answer == IDOK) return 1;
  // ValidateOwnerPages has already counted replies to requests that will now not be sent.
  m_pendingReplies = 0;
  if (m_closeRequested) PostMessage(WM_CLOSE_DIALOG);
  return 0;
}

void BCUserInfoDialog::SendOwnerUpdate(bool basic, bool details) {
  if (basic) {
    RequestUpdateBasicInfo(m_mainPage.Field(IDC_INFO_NICK).c_str(), m_mainPage.Field(IDC_INFO_FIRST).c_str(),
                           m_mainPage.Field(IDC_INFO_LAST).c_str(), m_mainPage.Field(IDC_INFO_EMAIL).c_str(), this);
  }
  if (details) {
    // The request carries all details, so one changed page sends the other two as they stand. An
    // empty age is -1 and leaves as 65535 in a WORD, which ReadShort's 16 signed bits would turn
    // back into -1.
    RequestUpdateDetails(m_addressPage.Field(IDC_INFO_CITY).c_str(), static_cast<WORD>(m_addressPage.Country()),
                         m_addressPage.Field(IDC_INFO_STATE).c_str(), static_cast<WORD>(m_morePage.Age()),
                         static_cast<BYTE>(m_morePage.Gender()), m_morePage.Field(IDC_INFO_PHONE).c_str(),
                         m_morePage.Field(IDC_INFO_HOMEPAGE).c_str(), m_aboutPage.Field(IDC_INFO_TEXT).c_str(),
                         static_cast<DWORD>(m_addressPage.Zip()), this);
  }
}

void BCUserInfoDialog::StoreAndNotify() {
  if (!m_context || m_context->m_temporary) return;
  if (m_context->GetListKind() == KIND_LISTED_ONLINE) NotifyFullUserDataChange(m_context->m_number);
  SaveContact(m_context, 1);
}

LRESULT BCUserInfoDialog::OnBasicInfo(WPARAM code, LPARAM lParam) {
  // Counted off before the result is looked at, so that the window becomes idle on failure as
  // well.
  ReplyArrived();
  if (static_cast<int>(code) != RESULT_DONE) {
    ShowError(static_cast<int>(code));
    return 0;
  }
  std::unique_ptr<BCPacket> packet(PacketOf(lParam));
  if (!packet || !m_context) return 0;
  if (!ReadFetchedDetails(packet.get(), m_context)) {
    ShowError(RESULT_NETWORK_ERROR);
    return 0;
  }
  RefreshContactRow(m_context);
  m_mainPage.Refresh();
  StoreAndNotify();
  return 0;
}

LRESULT BCUserInfoDialog::OnExtendedInfo(WPARAM code, LPARAM lParam) {
  ReplyArrived();
  const int result = static_cast<int>(code);
  // Both codes are taken as a user without details: his fields are emptied, saved and shown,
  // without an error box.
  if (result == RESULT_NETWORK_ERROR || result == RESULT_NO_SUCH_USER) {
    if (!m_context) return 0;
    ClearExtendedDetails(m_context);
  } else if (result != RESULT_DONE) {
    ShowError(result);
    return 0;
  } else {
    std::unique_ptr<BCPacket> packet(PacketOf(lParam));
    if (!packet || !m_context) return 0;
    if (!ReadExtendedDetails(packet.get(), m_context)) {
      ShowError(RESULT_NETWORK_ERROR);
      return 0;
    }
  }
  StoreAndNotify();
  m_morePage.Refresh();
  m_addressPage.Refresh();
  m_aboutPage.Refresh();
  return 0;
}

// One of the owner's parts came back: true when the server stored it.
bool BCUserInfoDialog::OwnerPartSaved(WPARAM code) {
  ReplyArrived();
  // Waits for the last reply, since the other part may still be under way and its page must not
  // change.
  if (m_pendingReplies == 0) {
    SetDlgItemText(IDC_INFO_DONE, "Done");
    EnableOwnerInputs(TRUE);
  }
  if (static_cast<int>(code) == RESULT_DONE) return true;
  ShowError(static_cast<int>(code));
  return false;
}

void BCUserInfoDialog::OwnerPartCommitted() {
  SaveOwnerPart(kOwnerNamePart);
  NotifyOwnerDataChange(m_context ? m_context->m_number : 0);
}

// Only a stored part is committed. A refused one keeps its page marked as changed, so the next
// Save sends it again.
LRESULT BCUserInfoDialog::OnBasicUpdated(WPARAM code, LPARAM) {
  if (!OwnerPartSaved(code)) return 0;
  m_mainPage.Commit();
  OwnerPartCommitted();
  return 0;
}

LRESULT BCUserInfoDialog::OnExtendedUpdated(WPARAM code, LPARAM) {
  if (!OwnerPartSaved(code)) return 0;
  m_morePage.Commit();
  m_addressPage.Commit();
  m_aboutPage.Commit();
  OwnerPartCommitted();
  return 0;
}

// The edited values stay in the pages, enabled again, so that the owner
// can save them once more.
LRESULT BCUserInfoDialog::OnConnectionLost(WPARAM reason, LPARAM) {
  // One lost connection can fail both requests of a round. The first message sets the count to 0
  // and opens the box; the second finds nothing awaited and is dropped.
  if (m_pendingReplies <= 0 || m_inErrorBox) return 0;
  m_pendingReplies = 0;
  SendDlgItemMessage(IDC_INFO_ANIMATION, ACM_STOP, 0, 0);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_INFO_UPDATE), TRUE);
  if (ForOwner() && !m_embedded) EnableOwnerInputs(TRUE);
  ShowError(static_cast<int>(reason));
  return 0;
}

void BCUserInfoDialog::SaveNotes() {
  if (m_notesPage) m_notesPage->SaveNotes();
}

void BCUserInfoDialog::OnDone() {
  if (m_embedded) {
    // The embedded pane has no window of its own to close, so this only saves the notes.
    if (m_context) SaveNotes();
    return;
  }
  SaveNotes();
  BCDialog::OnClose();
}

void BCUserInfoDialog::OnWhitePages() { OpenHelpTopic(kWhitePagesLink); }

void BCUserInfoDialog::OnUnlist() {
  if (!ForOwner()) return;
  if (MessageBoxById(IDS_INFO_UNLIST_TEXT, IDS_INFO_UNLIST_CAPTION, MB_YESNO | MB_ICONEXCLAMATION) != IDNO) return;
  // Only the fields are emptied and marked as changed. The record and the server keep their values
  // until the owner presses Save.
  for (int i = 0; i < 4; ++i) PageAt(i)->ClearFields();
}

void BCUserInfoDialog::OnTabChange(NMHDR*, LRESULT* result) {
  BCUserInfoPage* page = PageAt(m_tabs.GetCurSel());
  if (page && page != m_currentPage) {
    page->ShowWindow(SW_SHOW);
    if (m_currentPage) m_currentPage->ShowWindow(SW_HIDE);
    m_currentPage = page;
  }
  // Runs at each change of tab, whichever page is left; SaveNotes does nothing when the notes are
  // unchanged.
  SaveNotes();
  *result = 0;
}

BOOL BCUserInfoDialog::OnHelp(HELPINFO*) {
  ShowHelpTopic(m_hWnd, ForOwner() ? kOwnerHelp : kUserHelp);
  return TRUE;
}
