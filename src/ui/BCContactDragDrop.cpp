/*
 * Lets contacts be dragged between windows, and files or bookmarks be dropped on a contact. The
 * data source packs a contact into a private clipboard block and may also promise files, which it
 * never delivers: the request for them serves as a signal to open a floating window. The drop
 * target tests the private format first, then bookmarks, then files, both while hovering and on
 * the drop. Its subclasses answer which contact lies under the pointer, for a list or for a
 * floating window.
 */
#include "ui/BCContactDragDrop.h"

#include <cstring>

#include "core/BCController.h"
#include "core/BCDroppedFiles.h"
#include "core/seams/BCMessagingLaunchers.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "platform/kernel/WinMessages.h"
#include "platform/wm/WinWindowManager.h"
#include "ui/BCContactListBox.h"
#include "ui/BCFloatingWnd.h"

namespace {

// Bytes 0 to 3 hold the contact's number and 4 to 7 his group, both low byte first; the
// NUL-terminated display name follows.
constexpr size_t kBlockHeader = 8;
constexpr char kUserFormatName[] = "Kestrovan ZEL User";
constexpr char kBookmarkFormatName[] = "Netscape Bookmark";

void PutWord(unsigned char* at, DWORD value) {
  // Example: 0x01020304 is stored as the bytes 04 03 02 01.
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

DWORD GetWord(const unsigned char* at) {
  DWORD value = 0;
  // The cast comes before the shift because a byte of 0x80 or more, shifted by 24 as a signed int,
  // would run into the sign bit.
  for (int i = 0; i < 4; ++i) value |= static_cast<DWORD>(at[i]) << (8 * i);
  return value;
}

bool PrimaryButtonUp() {
  const int button = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  // GetKeyState sets the top bit of its short result while the key is down, so a result of 0 or
  // more means released.
  return GetKeyState(button) >= 0;
}

POINT ScreenPoint(CWnd* window, CPoint point) {
  POINT screen{point.x, point.y};
  if (window) ::ClientToScreen(window->m_hWnd, &screen);
  return screen;
}

// The text of a NUL-terminated block, read within its size.
std::string BlockText(HGLOBAL block) {
  const size_t size = block ? GlobalSize(block) : 0;
  // An empty or null block is never locked, and the unlock below runs only after a successful
  // lock.
  const char* text = size ? static_cast<const char*>(GlobalLock(block)) : nullptr;
  std::string value = text ? std::string(text, strnlen(text, size)) : std::string();
  if (text) GlobalUnlock(block);
  return value;
}

}  // namespace

CLIPFORMAT UserClipboardFormat() {
  // Registering the same name gives the same id in every process of the session, which lets
  // separate instances exchange contacts. The id is kept after the first call; a failed
  // registration leaves 0 and is tried again.
  if (!g_UserClipboardFormat) g_UserClipboardFormat = RegisterClipboardFormat(kUserFormatName);
  return static_cast<CLIPFORMAT>(g_UserClipboardFormat);
}

HGLOBAL MakeDraggedContactBlock(DWORD number, int group, const char* displayName) {
  const size_t length = displayName ? std::strlen(displayName) : 0;
  // The extra byte is the name's terminator, already zero through GMEM_ZEROINIT. A name of 5
  // characters needs 5 + 8 + 1 = 14 bytes; a null name is sent as an empty one.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, length + kBlockHeader + 1);
  auto* bytes = block ? static_cast<unsigned char*>(GlobalLock(block)) : nullptr;
  if (!bytes) {
    if (block) GlobalFree(block);
    return nullptr;
  }
  PutWord(bytes, number);
  PutWord(bytes + 4, static_cast<DWORD>(group));
  if (length) std::memcpy(bytes + kBlockHeader, displayName, length);
  GlobalUnlock(block);
  return block;
}

bool ReadDraggedContact(HGLOBAL block, BCDraggedContact* out) {
  const size_t size = block ? GlobalSize(block) : 0;
  if (!out || size < kBlockHeader + 1) return false;
  const auto* bytes = static_cast<const unsigned char*>(GlobalLock(block));
  if (!bytes) return false;
  const char* name = reinterpret_cast<const char*>(bytes + kBlockHeader);
  const size_t length = strnlen(name, size - kBlockHeader);
  // The name must end inside the block. With 14 bytes there is room for 6: a 5-character name and
  // its NUL pass, while 6 bytes without a NUL give length 6 and are refused. On refusal the output
  // is left untouched.
  const bool ended = length < size - kBlockHeader;
  if (ended) {
    out->number = GetWord(bytes);
    out->group = static_cast<int>(GetWord(bytes + 4));
    out->displayName.assign(name, length);
  }
  GlobalUnlock(block);
  return ended;
}

// The data source.

void BCContactDataSource::Offer(BCContact* contact) {
  if (!contact) return;
  CacheGlobalData(UserClipboardFormat(),
                  MakeDraggedContactBlock(contact->m_number, contact->m_group, contact->GetDisplayName()));
  const int kind = contact->m_group;
  if ((m_list && m_list->m_listKind == kOwnerListKind) || kind == KIND_LISTED_ONLINE || kind == KIND_LISTED_OFFLINE)
    DelayRenderData(CF_HDROP);
}

BOOL BCContactDataSource::OnRenderData(LPFORMATETC format, LPSTGMEDIUM) {
  // A request made while the button is still down is only a target looking at the data. After the
  // release it means that the drop has happened, and only then is the window opened.
  if (!format || format->cfFormat != CF_HDROP || !PrimaryButtonUp()) return FALSE;
  HWND notify = g_MainWnd && g_MainWnd->m_hWnd ? g_MainWnd->m_hWnd
                : m_list && m_list->m_hWnd    ? ::GetParent(m_list->m_hWnd)
                                              : nullptr;
  if (!notify) return FALSE;
  POINT at{};
  // The message is posted, so the render call returns before it is handled. Each coordinate is cut
  // to 16 bits: an x of -5, on a monitor left of the primary one, travels as 0xFFFB.
  GetCursorPos(&at);
  ::PostMessage(notify, WM_OPEN_FLOATING_CONTACT, m_list ? m_list->m_draggedNumber : 0,
                MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
  return FALSE;
}

// The drop target.

namespace {
bool ReadOffered(COleDataObject* data, BCDraggedContact* dragged) {
  HGLOBAL block = data->GetGlobalData(UserClipboardFormat());
  const bool read = ReadDraggedContact(block, dragged);
  // GetGlobalData hands the caller a block of its own, which must be freed whether or not it could
  // be read.
  if (block) GlobalFree(block);
  return read;
}
}  // namespace

int BCContactDropTarget::ActionOf(COleDataObject* data) const {
  if (m_bookmarkFormat >= 0 && data->IsDataAvailable(static_cast<CLIPFORMAT>(m_bookmarkFormat)))
    return kDropUrlAction;
  if (!data->IsDataAvailable(CF_HDROP)) return 0;
  HGLOBAL files = data->GetGlobalData(CF_HDROP);
  // A file drop counts as a URL when DroppedFilePath finds something in it, and otherwise as
  // files. FindDropTarget receives this action and can choose the contact by it.
  const int action = files && DroppedFilePath(reinterpret_cast<HDROP>(files)) ? kDropUrlAction : kDropFilesAction;
  if (files) GlobalFree(files);
  return action;
}

DROPEFFECT BCContactDropTarget::Effect(CWnd* window, COleDataObject* data, CPoint point) {
  const POINT at = ScreenPoint(window, point);
  // The private format has to be tested before CF_HDROP, here and in OnDrop. A dragged contact may
  // offer both, and asking for its files after the release would make OnRenderData open a floating
  // window as well.
  if (data->IsDataAvailable(UserClipboardFormat())) {
    BCDraggedContact dragged;
    return ReadOffered(data, &dragged) && HoverUser(window, dragged.group, at.x, at.y) >= 0 ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  }
  const int action = ActionOf(data);
  if (!action) return DROPEFFECT_NONE;
  return FindDropTarget(window, at.x, at.y, action) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

DROPEFFECT BCContactDropTarget::OnDragEnter(CWnd* window, COleDataObject* data, DWORD, CPoint point) {
  // Found once on entry and kept for the later hover and drop calls; -1 means that there is no
  // bookmark. Registered names are compared because their ids differ between sessions.
  m_bookmarkFormat = -1;
  data->BeginEnumFormats();
  FORMATETC format{};
  while (data->GetNextFormat(&format)) {
    char name[64] = "";
    if (GetClipboardFormatName(format.cfFormat, name, sizeof name) > 0 && std::strcmp(name, kBookmarkFormatName) == 0)
      m_bookmarkFormat = format.cfFormat;
  }
  return Effect(window, data, point);
}

DROPEFFECT BCContactDropTarget::OnDragOver(CWnd* window, COleDataObject* data, DWORD, CPoint point) {
  return Effect(window, data, point);
}

void BCContactDropTarget::OnDragLeave(CWnd* window) {
  ClearHover(window);
  COleDropTarget::OnDragLeave(window);
}

BOOL BCContactDropTarget::OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT, CPoint point) {
  const POINT at = ScreenPoint(window, point);
  if (data->IsDataAvailable(UserClipboardFormat())) {
    BCDraggedContact dragged;
    return ReadOffered(data, &dragged) && DropUser(window, dragged.number, dragged.group, dragged.displayName.c_str(), at.x, at.y) >= 0;
  }
  if (m_bookmarkFormat >= 0 && data->IsDataAvailable(static_cast<CLIPFORMAT>(m_bookmarkFormat))) {
    BCContact* contact = FindDropTarget(window, at.x, at.y, kDropUrlAction);
    if (!contact) return FALSE;
    HGLOBAL block = data->GetGlobalData(static_cast<CLIPFORMAT>(m_bookmarkFormat));
    // The text is copied out of the block before the block is freed, so the pointer given to
    // OpenUrlSend stays valid during the call.
    const std::string url = BlockText(block);
    if (block) GlobalFree(block);
    OpenUrlSend(contact, url.c_str());
    return TRUE;
  }
  if (!data->IsDataAvailable(CF_HDROP)) return FALSE;
  BCContact* contact = FindDropTarget(window, at.x, at.y, ActionOf(data));
  if (!contact) return FALSE;
  HGLOBAL files = data->GetGlobalData(CF_HDROP);
  if (!files) return FALSE;
  DropFilesOnContact(contact, reinterpret_cast<HDROP>(files));
  GlobalFree(files);
  contact->m_windows.ActivateKind(3);
  return TRUE;
}

// The hosts.

namespace {
// Gives null for a window of another class, and each list hook then refuses the drop or does
// nothing.
BCContactListBox* ListOf(CWnd* window) { return dynamic_cast<BCContactListBox*>(window); }
}  // namespace

int BCListDropTarget::DropUser(CWnd* window, DWORD number, int group, const char* displayName, int x, int y) {
  BCContactListBox* list = ListOf(window);
  // The list answers 1 when it moved the row.
  return list && list->DropUser(number, group, displayName, x, y) > 0 ? 1 : -1;
}

int BCListDropTarget::HoverUser(CWnd* window, int group, int x, int y) {
  BCContactListBox* list = ListOf(window);
  // The list's answer is passed on unchanged, and Effect accepts 0 or more. DropUser above is
  // stricter: an answer of 0 becomes -1 there.
  return list ? list->HoverUser(group, x, y) : -1;
}

BCContact* BCListDropTarget::FindDropTarget(CWnd* window, int x, int y, int action) {
  BCContactListBox* list = ListOf(window);
  return list ? list->FindDropTarget(x, y, action) : nullptr;
}

void BCListDropTarget::ClearHover(CWnd* window) {
  if (BCContactListBox* list = ListOf(window)) list->DragLeft();
}

// A floating window stands for a single contact, so the position is ignored and only the action
// matters.
BCContact* BCFloatingDropTarget::FindDropTarget(CWnd* window, int, int, int action) {
  auto* floating = dynamic_cast<BCContactFloatingWnd*>(window);
  return floating ? floating->FindDropTarget(action) : nullptr;
}
