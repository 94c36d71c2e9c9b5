/*
 * Keeps each known user in the right list, store and window as he is added, confirmed, removed or
 * deleted. The kind held in a contact steers most of this: the store it is saved to, the list it
 * belongs on and whether the server hears of it. The add routines settle authorization and then go
 * through AddContactToList, which merges two records of one number. RemoveContact keeps the record
 * as an address-book entry, while DeleteContact can free it. Merging frees a record too, so
 * callers go on with the pointer they get back.
 */
#include "core/BCContactList.h"

#include <cstring>

#include "core/BCAddressBook.h"
#include "core/BCController.h"
#include "core/BCEventQueues.h"
#include "core/BCFloatingWindows.h"
#include "core/BCOutbox.h"
#include "core/BCOwners.h"
#include "core/BCPeerSide.h"
#include "core/BCLoginFlow.h"
#include "core/BCRequestFailures.h"
#include "core/BCRequests.h"
#include "core/BCTimers.h"
#include "core/seams/BCIntegrationSeam.h"
#include "core/seams/BCMainWindowSeam.h"
#include "core/seams/BCMessagingLaunchers.h"
#include "core/seams/BCUiLaunchers.h"
#include "data/BCContact.h"
#include "data/BCSeams.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCUtil.h"
#include "net/BCServerSession.h"
#include "platform/afx/AfxWnd.h"
#include "platform/dlg/WinMessageBox.h"

BCPtrVector g_AddressBookContacts;

namespace {

BCContact* ContactAt(const BCPtrVector& list, int i) { return static_cast<BCContact*>(list.GetAt(i)); }

int IndexIn(const BCPtrVector& list, const BCContact* record) {
  for (int i = 0; i < list.GetCount(); ++i)
    if (list.GetAt(i) == record) return i;
  return -1;
}

// Before the first record whose number is not below the new one's.
// Contacts load in ascending order, so the end is tried first.
void InsertSorted(BCPtrVector& list, BCContact* record) {
  // With 10, 20 and 30 in the list, 40 is appended after one comparison. A second 20 walks past 10
  // and goes in at index 1, before the 20 already there.
  int count = list.GetCount();
  if (count == 0 || ContactAt(list, count - 1)->m_number < record->m_number) {
    list.InsertAt(count, record);
    return;
  }
  int at = 0;
  while (at < list.GetCount() && ContactAt(list, at)->m_number < record->m_number) ++at;
  list.InsertAt(at, record);
}

void TakeOut(BCPtrVector& list, const BCContact* record) { list.RemoveLastOf(record); }

BCContact* FindIn(const BCPtrVector& list, DWORD uin) {
  for (int i = 0; i < list.GetCount(); ++i)
    if (ContactAt(list, i)->m_number == uin) return ContactAt(list, i);
  return nullptr;
}

// The list is kept in the order of the numbers (InsertSorted), so a number
// is halved for; a record whose number was changed in place may stand out
// of that order, so a number not met that way is looked for one by one.
BCContact* FindListed(DWORD uin) {
  // Narrows to the first record not below uin. For 20 in 10, 20, 30 the middle is index 1, which
  // sets hi to 1; then index 0 holds 10, which sets lo to 1, and the match is there. A number that
  // is not listed also costs the full scan at the end, so misses are slower than hits.
  int lo = 0, hi = g_Contacts.GetCount();
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (ContactAt(g_Contacts, mid)->m_number < uin)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo < g_Contacts.GetCount() && ContactAt(g_Contacts, lo)->m_number == uin) return ContactAt(g_Contacts, lo);
  return FindIn(g_Contacts, uin);
}

void AnnounceToServer(BCContact* record) {
  // Only the off-line listed kind is announced, so a record's kind must be set before this is
  // called. Without a connected session nothing is sent and nothing is remembered for later.
  if (record->GetListKind() == KIND_LISTED_OFFLINE && g_Session && IsConnected()) g_Session->AddContact(record->m_number);
}

void TellSendWindows(UINT message, WPARAM wParam, BCContact* record) {
  if (!g_CurrentOwner) return;
  g_CurrentOwner->m_windows.SendToKind(WK_MESSAGE_SEND, message, wParam, reinterpret_cast<LPARAM>(record));
  g_CurrentOwner->m_windows.SendToKind(WK_URL_SEND, message, wParam, reinterpret_cast<LPARAM>(record));
}

// Settles a record for its new kind: the out flag and the authorization.
void Settle(BCContact* record, int listKind, int* out) {
  // The old authorization is read before it is overwritten. A record already at AUTH_ALWAYS_KEPT
  // answers 0, which keeps AddUserToList and AddUserFromSearch from telling the user again that he
  // was added; one at AUTH_ALWAYS answers 1 and moves to AUTH_ALWAYS_KEPT.
  if (listKind == KIND_LISTED_OFFLINE) {
    *out = record->m_authorization == AUTH_ALWAYS_KEPT ? 0 : 1;
    record->m_authorization = AUTH_ALWAYS_KEPT;
  } else {
    *out = 1;
  }
}

void RemoveFromIgnoreList(BCContact* record) {
  // While the security window is open the removal is posted to it by number, and the store is not
  // touched here; otherwise the key is removed from the store directly.
  CWnd* security = g_CurrentOwner ? g_CurrentOwner->m_windows.FindByKind(WK_SECURITY) : nullptr;
  if (security)
    g_CurrentOwner->m_windows.PostToKind(WK_SECURITY, WM_SECURITY_LIST_REMOVE, record->m_number, 0);
  else
    g_IgnoreStore.RemoveKey(static_cast<std::int32_t>(record->m_number));
}

int Notice(BCContact* record, int code, int modal, HWND parent = nullptr, CWnd** slot = nullptr,
           std::string* reason = nullptr) {
  return ShowContactNotice(record, code, modal, parent, slot, reason);
}

void SendAddedYou(BCContact* record, int flags) {
  std::string text = OwnerBasicInfo();
  if (flags)
    SendUserEvent(record, EVT_ADDED_YOU, text.c_str(), 2, flags, nullptr);
  else
    SendAuthorizationRequest(record, EVT_ADDED_YOU, nullptr, 2, nullptr);
}

// AddUserFromSearch asks this before it changes a record or sends a request for it, so that a user
// with such a window open is left as he is.
bool HasFetchOrNotice(const BCContact* record) {
  return record->m_windows.HasKind(WK_USER_INFO_FETCH) || record->m_windows.HasKind(WK_USER_NOTICE);
}

void OnlineListChanged(int code) {
  NotifyOnlineListChange(code);
}

}  // namespace

// Drops the pointers but deletes no record; whoever owns them must have dealt with them first.
// Taking from the end means no entry has to move.
void EmptyList(BCPtrVector& list) {
  while (list.GetCount() > 0) list.RemoveAt(list.GetCount() - 1);
}

// ---- look-ups ----------------------------------------------------------------

int CompareContactUin(const BCContact* contact, DWORD uin) {
  // The sign is that of uin against the contact, not the other way round: a contact numbered 10
  // compared with 20 gives 1.
  if (contact->m_number == uin) return 0;
  return contact->m_number < uin ? 1 : -1;
}

BCContact* FindAnyUser(DWORD uin) {
  // A listed record wins over an address-book one, and the owner comes last. FindUserExceptKind
  // tries the owner first and does not look into the address book at all.
  if (BCContact* listed = FindListed(uin)) return listed;
  if (BCContact* book = FindAddressBookContact(uin)) return book;
  if (g_CurrentOwner && g_CurrentOwner->m_number == uin) return g_CurrentOwner;
  return nullptr;
}

BCContact* FindUserExceptKind(DWORD uin, int kind) {
  if (g_CurrentOwner && g_CurrentOwner->m_number == uin) return g_CurrentOwner;
  BCContact* listed = FindListed(uin);
  // A kind of -1 excludes nothing. A listed record of the excluded kind gives null, just as an
  // unknown number does.
  if (listed && (kind == -1 || listed->GetListKind() != kind)) return listed;
  return nullptr;
}

BCOwner* FindOwner(DWORD uin) {
  for (int i = 0; i < g_Owners.GetCount(); ++i) {
    BCOwner* owner = static_cast<BCOwner*>(g_Owners.GetAt(i));
    if (owner->m_number == uin) return owner;
  }
  return nullptr;
}

bool ContactNameExists(const char* text) {
  for (int i = 0; i < g_Contacts.GetCount(); ++i)
    if (CompareStrings(ContactAt(g_Contacts, i)->GetDisplayName(), text) == 0) return true;
  return false;
}

BCContact* FindTemporaryContact(DWORD uin) { return FindIn(g_TemporaryContacts, uin); }

BCContact* FindListedContact(DWORD uin) { return FindListed(uin); }

bool CanConnectDirectly(const BCContact* user) {
  // The connection value counts only for a user at another address with a protocol version below
  // 2: version 1 with connection 2 gives false, while version 2 with connection 2 gives true.
  if (g_CurrentOwner && user->m_ip == g_CurrentOwner->m_ip) return true;
  if (user->m_protocolVersion >= 2) return true;
  return user->m_connection != 1 && user->m_connection != 2;
}

// Compares pointers, not numbers: a copy of a listed contact is not itself listed.
// AddContactToList and RemoveUserWithNotice rely on that to tell the list's own record from
// another one.
int IsContactListed(const BCContact* contact) { return IndexIn(g_Contacts, contact) >= 0; }

// ---- keeping the list ------------------------------------------------------------

void InsertContact(BCContact* record, int alreadyListed, int save) {
  // For a record already on the list this is only a save that replaces the stored one; the list,
  // the windows and the server are left alone.
  if (save) SaveContact(record, alreadyListed);
  if (alreadyListed) return;
  // Must come before the return below, since this call is what puts an address-book record on
  // g_AddressBookContacts.
  UpdateAddressBookContact(record, 0);
  // An address-book record is no listed contact: it shows in no list.
  if (record->GetListKind() == KIND_ADDRESS_BOOK) return;
  InsertSorted(g_Contacts, record);
  // Without a main window the record is still listed and saved, but no window or server is told.
  if (!g_MainWnd) return;
  mainwnd::AddContact(record);
  int kind = record->GetListKind();
  if (!IsSpecialListKind(kind) && kind != KIND_AWAITING_AUTH && kind != KIND_FUTURE_USER)
    TellSendWindows(WM_ADD_RECIPIENT, 0, record);
  AnnounceToServer(record);
}

void ReinsertContact(BCContact* record) {
  // Used for a record that comes out of the address book onto the contact list. The removal flag
  // of 0 keeps its tree node and only has the window refresh it. The caller must have set the new
  // kind before, because the server announcement and the choice of store both read it.
  RemoveAddressBookContact(record, 0);
  mainwnd::AddContact(record);
  InsertSorted(g_Contacts, record);
  AnnounceToServer(record);
  SaveContact(record, 1);
}

int SaveContact(BCContact* record, int replace) {
  int kind = record->GetListKind();
  // After an attempt to store, the result is 1 or 0. For the kinds that are not kept, and while no
  // owner is logged in, it is the record's own kind.
  if (kind == KIND_NOT_IN_LIST || kind == KIND_RANDOM || kind == KIND_WEB_MESSAGE || kind == KIND_FOUND) return kind;
  if (!IsOwnerLoggedIn()) return kind;
  BCRecordStore* store = &g_OwnerDatabase;
  // The three copy kinds belong to the security lists and go to stores of their own; the other
  // kinds go to the owner database.
  if (kind == KIND_IGNORE_COPY)
    store = &g_IgnoreStore;
  else if (kind == KIND_INVISIBLE_COPY)
    store = &g_InvisibleStore;
  else if (kind == KIND_VISIBLE_COPY)
    store = &g_VisibleStore;
  // A save that comes before the owner database is open opens it here and loads its index, so that
  // the save works on the records already in the file.
  if (store == &g_OwnerDatabase && !g_OwnerDatabase.IsOpen()) {
    char base[MAX_PATH + 16];
    std::snprintf(base, sizeof base, "%s\\%u", g_DatabaseFolder, g_CurrentOwner->m_number);
    g_OwnerDatabase.Open(base, g_CurrentOwner->m_number, 1, 5);
    g_OwnerDatabase.LoadIndex();
  }
  // The flag turns over on the way: replace 1 passes 0 to the store, and replace 0 passes 1.
  BCIndexEntry* entry = store->Save(replace ? 0 : 1, static_cast<std::int32_t>(record->m_number), record);
  return entry != nullptr ? 1 : 0;
}

void SetContactKind(BCContact* record, int newKind) {
  int oldKind = record->GetListKind();
  // The main window is told while the record still carries its old kind, so it can read both the
  // old and the new one; the order of these two lines matters. Nothing is stored here:
  // AddContactToList and ConfirmAuthorizedUser follow up with InsertContact(record, 1, 1) for
  // that.
  mainwnd::ChangeContactKind(record, newKind);
  record->SetListKind(newKind);
  if (IsSpecialListKind(oldKind) || oldKind == KIND_FUTURE_USER) UpdateAddressBookContact(record, 1);
  TellSendWindows(WM_CONTACT_KIND_CHANGED, static_cast<WPARAM>(oldKind), record);
  // A user who comes onto the list (not one who goes off-line) is told to
  // the server, which answers with his status while he is on-line.
  if (oldKind != KIND_LISTED_ONLINE && oldKind != KIND_LISTED_OFFLINE) AnnounceToServer(record);
}

void OnContactOffline(BCContact* contact) {
  // Only a contact that was on-line changes kind and loses its alert; the client windows are told
  // in either case, also on a repeated call.
  if (contact->GetListKind() == KIND_LISTED_ONLINE) {
    CloseOnlineAlert(contact);
    SetContactKind(contact, KIND_LISTED_OFFLINE);
  }
  PostUserToClientWindows(contact->m_number);
}

void CloseOnlineAlert(BCContact* contact) {
  FailContactRequests(contact->m_number);
  contact->m_windows.CloseKind(WK_ONLINE_ALERT);
}

void CopyContactDetails(const BCContact* from, BCContact* to) {
  // Copies the authorization and the four name and mail fields only. The number, the kind, the
  // events and the windows of the target stay its own.
  to->m_authorization = from->m_authorization;
  to->SetNick(from->m_nick);
  to->SetFirstName(from->m_firstName);
  to->SetLastName(from->m_lastName);
  to->SetEmail(from->m_email);
}

// ---- adding and removing ----------------------------------------------------------

BCContact* AddContactToList(BCContact* record, int listKind, int* out) {
  // Returns the record that ends up holding the user, which need not be the one passed in: where
  // two records share a number, one is merged into the other and deleted. Callers must drop their
  // old pointer. The out flag tells them whether a message to the user is still due; scratch
  // stands in for it when they pass null.
  int scratch = 0;
  if (!out) out = &scratch;
  *out = 0;
  RemoveFromIgnoreList(record);
  int kind = record->GetListKind();
  if (kind == KIND_ADDRESS_BOOK) {
    BCContact* listed = FindListed(record->m_number);
    if (listed && listed != record) {
      // The listed record is folded into the address-book one and freed, and the survivor takes
      // over its kind, which is why the kind is read again below. A contact who is on-line or
      // already of the wanted kind is left at that.
      MergeContactRecords(listed, record);
      int now = record->GetListKind();
      if (now == KIND_LISTED_ONLINE || now == listKind) {
        *out = 0;
      } else {
        // Stored events are written out while the record still has its special kind, before the
        // new kind replaces it.
        if (IsSpecialListKind(now)) record->SaveStoredEvents();
        if (listKind == KIND_LISTED_OFFLINE) record->m_authorization = AUTH_ALWAYS_KEPT;
        record->SetListKind(listKind);
        *out = 1;
      }
    } else {
      record->SetListKind(listKind);
      Settle(record, listKind, out);
    }
    ReinsertContact(record);
    return record;
  }
  // Here the record is a special or future-user one. If the address book holds another record of
  // the number, that one survives and the passed one is gone after the merge.
  if (kind == KIND_FUTURE_USER || IsSpecialListKind(kind)) {
    BCContact* book = FindAddressBookContact(record->m_number);
    bool fromBook = false;
    if (book && book != record) {
      MergeContactRecords(record, book);
      record = book;
      fromBook = true;
    }
    if (IsSpecialListKind(record->GetListKind())) record->SaveStoredEvents();
    Settle(record, listKind, out);
    // A survivor from the address book is not on g_Contacts yet, so ReinsertContact lists and
    // saves it. The record already on display changes through SetContactKind instead, and
    // InsertContact then only saves it.
    if (fromBook) {
      record->SetListKind(listKind);
      ReinsertContact(record);
    } else {
      SetContactKind(record, listKind);
      InsertContact(record, 1, 1);
    }
    return record;
  }
  // Nothing changes for a contact already on the list, yet out is 1, so a caller such as
  // AddUserFromSearch still sends its request.
  if (IsContactListed(record)) {
    *out = 1;
    return record;
  }
  bool fromBook = false;
  BCContact* book = FindAddressBookContact(record->m_number);
  if (book && book != record) {
    MergeContactRecords(record, book);
    record = book;
    fromBook = true;
  }
  // Looked up after the address-book merge, because that merge can take a record off the contact
  // list and changes which record is the current one.
  BCContact* listed = FindListed(record->m_number);
  if (!listed || listed == record) {
    record->SetListKind(listKind);
    if (fromBook)
      ReinsertContact(record);
    else
      InsertContact(record, 0, 1);
    Settle(record, listKind, out);
    return record;
  }
  MergeContactRecords(listed, record);
  int now = record->GetListKind();
  // The change of kind may raise a contact but not lower him. A wish for KIND_LISTED_OFFLINE
  // passes unless he is on-line or already there; a wish for KIND_AWAITING_AUTH is dropped when he
  // is KIND_LISTED_OFFLINE, since he needs no authorization any more.
  if (now != KIND_LISTED_ONLINE && now != listKind &&
      (listKind == KIND_LISTED_OFFLINE || (listKind == KIND_AWAITING_AUTH && now != KIND_LISTED_OFFLINE))) {
    if (fromBook) {
      record->SetListKind(listKind);
    } else {
      SetContactKind(record, listKind);
      InsertContact(record, 1, 1);
    }
    if (listKind == KIND_LISTED_OFFLINE) record->m_authorization = AUTH_ALWAYS_KEPT;
    *out = 1;
  } else {
    *out = 0;
  }
  if (fromBook) ReinsertContact(record);
  return record;
}

void AddUserToList(BCContact* record, int noFetch) {
  if (record->GetListKind() != KIND_ADDRESS_BOOK) {
    BCContact* book = FindAddressBookContact(record->m_number);
    // An authorization once recorded in the address book carries over, so that a user who was
    // removed earlier can be added again without a new request.
    if (book && book != record && (book->m_authorization == AUTH_ALWAYS || book->m_authorization == AUTH_ALWAYS_KEPT))
      record->m_authorization = book->m_authorization;
  }
  BYTE auth = record->m_authorization;
  // Details are fetched first when no authorization is known, or when a special-kind record has no
  // first name, there is a connection and the caller has not forbidden it with noFetch. The method
  // ends there; the dialog takes the record over from this point.
  bool needsDetails = auth == AUTH_NOT_GIVEN ||
                      (IsSpecialListKind(record->GetListKind()) && (!record->m_firstName || !*record->m_firstName) &&
                       IsConnected() && noFetch == 0);
  if (needsDetails) {
    OpenFetchUserDialog(record);
    return;
  }
  if (auth == AUTH_ALWAYS || auth == AUTH_ALWAYS_KEPT) {
    int out = 0;
    BCContact* added = AddContactToList(record, KIND_LISTED_OFFLINE, &out);
    Notice(added, NOTICE_ADDED, 0);
    if (out) SendAddedYou(added, 0);
    return;
  }
  Notice(record, NOTICE_AUTH_REQUIRED, 0);
}

void AddUserFromRecord(BCContact* record) {
  BCContact* listed = FindListed(record->m_number);
  if (!listed) {
    // The list gets a copy, so the caller keeps his own record. As KIND_NOT_IN_LIST the copy goes
    // on the list but SaveContact does not store it until AddUserToList gives it another kind. A
    // number already listed under an ordinary kind is left alone.
    BCContact* copy = new BCContact(*record);
    copy->SetListKind(KIND_NOT_IN_LIST);
    InsertContact(copy, 0, 1);
    AddUserToList(copy, 0);
  } else if (IsSpecialListKind(listed->GetListKind())) {
    AddUserToList(listed, 0);
  }
}

// Answers true once the user was added or an authorization request was made, false when he was
// already listed or the request was declined. A result that is on no list of ours is copied before
// use, so the search keeps its own record.
bool AddUserFromSearch(BCContact* found, HWND parent, CWnd** slot, int force) {
  BCContact* target = found;
  bool refreshed = false;
  BCContact* listed = FindListed(found->m_number);
  if (listed && listed != found && IsSpecialListKind(listed->GetListKind())) {
    target = listed;
    // The listed record takes the fresh details only while no fetch or notice window is open for
    // it; refreshed then marks it as the record to go on with.
    if (!HasFetchOrNotice(listed)) {
      CopyContactDetails(found, listed);
      refreshed = true;
    }
  }
  int foundKind = found->GetListKind();
  bool loose = foundKind == KIND_FUTURE_USER || IsSpecialListKind(foundKind) || refreshed;
  // An ordinary result whose number is already on the list, or is the owner's own, ends here with
  // a notice and a selection. Special, refreshed and address-book results go on, since for them
  // being known does not mean being added.
  if (!loose && foundKind != KIND_ADDRESS_BOOK) {
    bool own = g_CurrentOwner && g_CurrentOwner->m_number == found->m_number;
    BCContact* existing = own ? g_CurrentOwner : FindListed(found->m_number);
    if (existing) {
      mainwnd::SelectContact(existing);
      Notice(existing, own ? NOTICE_CANNOT_ADD : NOTICE_ALREADY_LISTED, 1, parent, slot);
      return false;
    }
  }
  BCContact* book = FindAddressBookContact(found->m_number);
  if (book && book != target && (book->m_authorization == AUTH_ALWAYS || book->m_authorization == AUTH_ALWAYS_KEPT))
    target->m_authorization = book->m_authorization;
  if (target->m_authorization == AUTH_ALWAYS || target->m_authorization == AUTH_ALWAYS_KEPT || force) {
    // Loose and address-book results are passed on as they are, because AddContactToList handles
    // records that already have a place; any other result is copied.
    if (!refreshed) target = (loose || foundKind == KIND_ADDRESS_BOOK) ? found : new BCContact(*found);
    // A forced add stands for a granted authorization, but a result already at AUTH_ALWAYS_KEPT is
    // not set back to AUTH_ALWAYS, as Settle would then count the user as newly added.
    if (force && found->m_authorization != AUTH_ALWAYS_KEPT) target->m_authorization = AUTH_ALWAYS;
    int out = 0;
    target = AddContactToList(target, KIND_LISTED_OFFLINE, &out);
    mainwnd::SelectContact(target);
    if (out) SendAddedYou(target, EVF_NORMAL);
    Notice(target, NOTICE_ADDED, 1, parent, slot);
    return true;
  }
  std::string reason;
  int answer = Notice(target, NOTICE_AUTH_REQUIRED, 1, parent, slot, &reason);
  if (answer != NOTICE_ANSWER_SEND_REQUEST) return false;
  if (loose && !refreshed) {
    // A loose result must itself be on the contact list at this point, by pointer; otherwise the
    // request is given up.
    if (!IsContactListed(found)) return false;
    target = found;
  } else if (refreshed) {
    if (!IsContactListed(target)) target = new BCContact(*found);
  } else {
    target = foundKind == KIND_ADDRESS_BOOK ? found : new BCContact(*found);
  }
  if (HasFetchOrNotice(target)) return false;
  int out = 0;
  target = AddContactToList(target, KIND_AWAITING_AUTH, &out);
  mainwnd::SelectContact(target);
  // The request goes out only if AddContactToList reports a change, so a contact who was already
  // past this stage is not asked again.
  if (out) SendAuthorizationRequest(target, EVT_AUTH_REQUEST, reason.c_str(), 1, nullptr);
  Notice(target, NOTICE_AUTH_REQUEST_SENT, 1, parent, slot);
  return true;
}

int AddContactWithAuthorization(BCContact* record, int answer, const char* reason) {
  if (answer != NOTICE_ANSWER_SEND_REQUEST) return 0;
  int out = 0;
  BCContact* added = AddContactToList(record, KIND_AWAITING_AUTH, &out);
  if (out) SendAuthorizationRequest(added, EVT_AUTH_REQUEST, reason, 1, nullptr);
  Notice(added, NOTICE_AUTH_REQUEST_SENT, 0);
  return 1;
}

void ConfirmAuthorizedUser(BCContact* record, HWND parent, CWnd** slot) {
  // A contact of any other kind is ignored. As the first confirmation changes the kind, a second
  // one for the same contact sends nothing and shows no notice.
  if (record->GetListKind() != KIND_AWAITING_AUTH) return;
  SetContactKind(record, KIND_LISTED_OFFLINE);
  record->m_authorization = AUTH_ALWAYS_KEPT;
  InsertContact(record, 1, 1);
  SendAddedYou(record, EVF_NORMAL);
  Notice(record, NOTICE_ADDED, 1, parent, slot);
}

void RemoveContact(BCContact* record) {
  // Whether the record is listed, and its kind, are read first because the steps below change
  // both; the last steps still need the old values.
  bool listed = IsContactListed(record);
  int kind = record->GetListKind();
  if (listed) CloseContactWindows(record, 0);
  if (IsSpecialListKind(kind)) record->SaveStoredEvents();
  CloseUserConnections(record);
  if (kind != KIND_FOUND) {
    mainwnd::RemoveContact(record);
    TakeOut(g_Contacts, record);
  }
  if (kind == KIND_LISTED_ONLINE) OnlineListChanged(3);
  // The record is not freed but turned into an address-book entry. The kind must change before
  // UpdateAddressBookContact, which adds only that kind to g_AddressBookContacts, and before
  // SaveContact, which chooses the store by it.
  record->SetListKind(KIND_ADDRESS_BOOK);
  if (record->m_authorization == AUTH_ALWAYS) record->m_authorization = AUTH_ALWAYS_KEPT;
  // A contact listed under an ordinary kind already has a tree node, so it is only refreshed; a
  // special or unlisted one may need a new node.
  UpdateAddressBookContact(record, listed && !IsSpecialListKind(kind) ? 1 : 0);
  SaveContact(record, 1);
}

void RemoveContactIfMainWindow(BCContact* record) {
  if (g_MainWnd) RemoveContact(record);
}

int RemoveUserWithNotice(BCContact* record, HWND parent, CWnd** slot) {
  BCContact* target = record;
  // A user on neither list is copied, and the copy enters the address book, so the caller's record
  // stays his. One who is already there, or the owner himself, only gets a notice and the answer
  // 0.
  if (!IsContactListed(record)) {
    if (FindAddressBookUser(record->m_number)) {
      Notice(record, NOTICE_ALREADY_IN_ADDRESS_BOOK, 1, parent, slot);
      return 0;
    }
    target = new BCContact(*record);
  }
  RemoveContact(target);
  Notice(target, NOTICE_ADDED_TO_ADDRESS_BOOK, 1, parent, slot);
  return 1;
}

void DeleteContact(BCContact* record, int forGood, int keepAddressBook) {
  // With forGood 0 the record leaves the lists and windows but stays in memory and in the store,
  // which MergeContactRecords depends on. With forGood 1 the stored data goes as well and the
  // record is freed, so the caller's pointer is dead on return. A keepAddressBook of 1 leaves the
  // book's list and tree to the caller.
  if (!keepAddressBook) RemoveAddressBookContact(record, 1);
  int kind = record->GetListKind();
  if (kind != KIND_ADDRESS_BOOK) {
    if (g_MainWnd) mainwnd::RemoveContact(record);
    TellSendWindows(WM_REMOVE_RECIPIENT, 0, record);
    if (forGood && record->m_unreadEvents) {
      // The global queue points at the same event objects, so its entries go before the record
      // that holds them.
      for (int i = 0; i < record->m_unreadEvents->GetCount(); ++i) g_PendingEvents.RemoveLastOf(record->m_unreadEvents->GetAt(i));
    }
    TakeOut(g_Contacts, record);
  }
  if (!forGood) return;
  RefuseUnreadRequests(record);
  CloseUserConnections(record);
  g_OwnerDatabase.Remove(record, static_cast<std::int32_t>(record->m_number), 1);
  if (g_CurrentOwner) g_CurrentOwner->DeleteStoredMessages(record->m_number);
  RemoveSavedUnreadEvents(record);
  CloseUserFloatingWindow(record->m_number);
  if (kind == KIND_LISTED_ONLINE) OnlineListChanged(3);
  // The last list that may still point at the record is cleared just before the delete; the lines
  // above still read its number.
  TakeOut(g_TemporaryContacts, record);
  delete record;
}

void ConfirmRemoveUser(BCContact* record, int forGood, CWnd* confirmWindow) {
  if (record == g_CurrentOwner) {
    g_CurrentOwner->m_windows.CloseWindowEntry(confirmWindow);
    ReloginOwner(g_CurrentOwner);
    return;
  }
  // The confirmation window is closed while the record still exists, since its entry is kept in
  // the record's own window list and DeleteContact may free that.
  record->m_windows.CloseWindowEntry(confirmWindow);
  DropDirectSendLaterEvents(record);
  RemoveSavedUnreadEvents(record);
  if (forGood) {
    DeleteContact(record, 1, 0);
  } else {
    TellSendWindows(WM_REMOVE_RECIPIENT, 0, record);
    RemoveContact(record);
  }
}

namespace {
void HandOver(CWnd* window, void* datum) {
  // The window takes the surviving record as its context when it exists.
  if (window && window->m_hWnd) window->SendMessage(WM_USER + 159, 0, reinterpret_cast<LPARAM>(datum));
}
}  // namespace

void MergeContactRecords(BCContact* going, BCContact* surviving) {
  if (going == surviving) return;
  if (going->GetListKind() != KIND_FOUND) {
    constexpr int kHistory = 2000;
    // Stored events are brought into memory so that the loops below can move them to the survivor.
    // If a history window is open on the record they are not loaded again.
    if (!going->m_windows.HasKind(kHistory)) going->LoadStoredEvents();
    // When both records have a history window, the one of the record that goes is closed, so the
    // survivor does not end up with two after the windows move.
    if (going->m_windows.HasKind(kHistory) && surviving->m_windows.HasKind(kHistory)) going->m_windows.CloseKind(kHistory);
    going->m_windows.MoveEntriesTo(surviving->m_windows, HandOver, surviving);
    while (going->CountStoredEvents() > 0) surviving->AddStoredEvent(going->TakeStoredEventAt(0));
    while (going->HasUnreadEvents()) {
      BCEventRecord* event = going->TakeUnreadEvent(0, 0);
      // Without this break a queue that claims events but yields none would keep the loop running
      // for ever.
      if (!event) break;
      surviving->QueueUnreadEvent(event);
    }
    // The kind is taken before the record goes and is then given to the survivor, so the merged
    // contact stays what he was on the list. DeleteContact with forGood 0 leaves the old record
    // valid for the lines that follow.
    int kind = going->GetListKind();
    DeleteContact(going, 0, 0);
    surviving->SetListKind(kind);
    g_OwnerDatabase.Remove(going, static_cast<std::int32_t>(going->m_number), 1);
  } else {
    // A record of KIND_FOUND hands over neither events nor windows nor its kind; it only leaves
    // the lists before it is freed.
    TakeOut(g_Contacts, going);
    RemoveAddressBookContact(going, 0);
  }
  TakeOut(g_TemporaryContacts, going);
  delete going;
}

void AddToIgnoreList(BCContact* record, HWND parent, CWnd** slot) {
  if (!g_CurrentOwner) return;
  // The number is copied at once because the last line deletes the listed contact, which can be
  // this very record. Callers must not use the record afterwards unless it was not on the list.
  DWORD uin = record->m_number;
  if (g_CurrentOwner->m_windows.HasKind(WK_SECURITY)) {
    Notice(record, NOTICE_IGNORED, 1, parent, slot);
    BCContact* copy = new BCContact(*record);
    copy->SetListKind(KIND_IGNORE_COPY);
    BCIndexEntry* entry = g_IgnoreStore.Save(1, static_cast<std::int32_t>(uin), copy);
    // The window takes the copy over; where it cannot (not made yet, gone,
    // its queue full) the record is stored all the same, without it.
    CWnd* security = g_CurrentOwner->m_windows.FindByKind(WK_SECURITY);
    if (!security || !security->m_hWnd || !::PostMessage(security->m_hWnd, WM_SECURITY_LIST_ADD, 0, reinterpret_cast<LPARAM>(copy))) {
      // The entry's pointer is cleared before the copy is deleted, and only if it is that copy.
      if (entry && entry->m_object == copy) entry->m_object = nullptr;
      delete copy;
    }
  } else if (IsIgnored(uin)) {
    Notice(record, NOTICE_ALREADY_IGNORED, 1, parent, slot);
    return;
  } else {
    Notice(record, NOTICE_IGNORED, 1, parent, slot);
    // The record takes the ignore kind just for the save and then becomes KIND_NOT_IN_LIST. The
    // store's pointer is cleared, as the record still belongs to the caller.
    record->SetListKind(KIND_IGNORE_COPY);
    BCIndexEntry* entry = g_IgnoreStore.Save(1, static_cast<std::int32_t>(uin), record);
    record->SetListKind(KIND_NOT_IN_LIST);
    if (entry) entry->m_object = nullptr;
  }
  if (BCContact* listed = FindListed(uin)) DeleteContact(listed, 1, 0);
}

namespace {
bool OverLimit(BCRecordStore& store, int textId, int captionId) {
  // The address of the store picks the list to count. The list may hold kSecurityListLimit
  // records: the last one is accepted when one fewer is present, and the next is refused with a
  // message box.
  int records = &store == &g_InvisibleStore ? g_CurrentOwner->CountInvisibleList(0) : g_CurrentOwner->CountVisibleList(0);
  if (records < kSecurityListLimit) return false;
  MessageBoxById(textId, captionId, MB_OK | MB_ICONSTOP);
  return true;
}

void AddToSecurityList(BCContact* record, HWND parent, CWnd** slot, BCRecordStore& store, int copyKind, int limitText,
                       int limitCaption, UINT windowMessage, int addedNotice, int alreadyNotice) {
  if (!g_CurrentOwner) return;
  if (OverLimit(store, limitText, limitCaption)) return;
  // With the security window open the work is posted to it and this method shows no notice; the
  // store is written here only when no such window exists.
  if (g_CurrentOwner->m_windows.HasKind(WK_SECURITY)) {
    g_CurrentOwner->m_windows.PostToKind(WK_SECURITY, windowMessage, reinterpret_cast<WPARAM>(record),
                                         reinterpret_cast<LPARAM>(record));
    return;
  }
  DWORD uin = record->m_number;
  if (store.HasKey(static_cast<std::int32_t>(uin))) {
    Notice(record, alreadyNotice, 1, parent, slot);
    return;
  }
  BCContact copy(*record);
  copy.SetListKind(copyKind);
  // The copy lives on the stack, so the index must not keep its address after the save.
  if (BCIndexEntry* entry = store.Save(1, static_cast<std::int32_t>(uin), &copy)) entry->m_object = nullptr;
  Notice(record, addedNotice, 1, parent, slot);
}

void RemoveFromSecurityList(BCContact* record, HWND parent, CWnd** slot, BCRecordStore& store, UINT windowMessage,
                            int removedNotice) {
  if (!g_CurrentOwner) return;
  if (g_CurrentOwner->m_windows.HasKind(WK_SECURITY)) {
    g_CurrentOwner->m_windows.PostToKind(WK_SECURITY, windowMessage, reinterpret_cast<WPARAM>(record),
                                         reinterpret_cast<LPARAM>(record));
    return;
  }
  // Here, too, the store is changed directly only when no security window is open to do it.
  store.RemoveKey(static_cast<std::int32_t>(record->m_number));
  Notice(record, removedNotice, 1, parent, slot);
}
}  // namespace

void AddToInvisibleList(BCContact* record, HWND parent, CWnd** slot) {
  AddToSecurityList(record, parent, slot, g_InvisibleStore, KIND_INVISIBLE_COPY, 61302, 61737,
                    WM_INVISIBLE_LIST_ADD_CONTACT, NOTICE_INVISIBLE_ADDED, NOTICE_ALREADY_INVISIBLE);
}
void RemoveFromInvisibleList(BCContact* record, HWND parent, CWnd** slot) {
  RemoveFromSecurityList(record, parent, slot, g_InvisibleStore, WM_INVISIBLE_LIST_ADD_CONTACT, NOTICE_INVISIBLE_REMOVED);
}
void AddToVisibleList(BCContact* record, HWND parent, CWnd** slot) {
  AddToSecurityList(record, parent, slot, g_VisibleStore, KIND_VISIBLE_COPY, 61303, 61738, WM_VISIBLE_LIST_ADD_CONTACT,
                    NOTICE_VISIBLE_ADDED, NOTICE_ALREADY_VISIBLE);
}
void RemoveFromVisibleList(BCContact* record, HWND parent, CWnd** slot) {
  RemoveFromSecurityList(record, parent, slot, g_VisibleStore, WM_VISIBLE_LIST_ADD_CONTACT, NOTICE_VISIBLE_REMOVED);
}

BCContact* GetChatParticipantRecord(const BCChatParticipantBlock* block) {
  // The participant gets one temporary record, found again on later calls. It starts as a copy of
  // the listed or the address-book contact, so that changes made for the chat do not reach that
  // one; an unknown user starts from the block's number and nickname.
  BCContact* record = FindTemporaryContact(block->uin);
  if (!record) {
    BCContact* known = FindListed(block->uin);
    if (!known) known = FindAddressBookContact(block->uin);
    record = known ? new BCContact(*known) : new BCContact(KIND_NOT_IN_LIST, block->uin, block->nick);
    g_TemporaryContacts.Add(record);
  }
  record->m_temporary = 1;
  // The address fields come from the block only if the record is not already on-line. A copy of an
  // on-line contact thus keeps the address it was copied with, and a second call for the same user
  // changes nothing.
  if (record->GetListKind() != KIND_LISTED_ONLINE) {
    record->SetListKind(KIND_LISTED_ONLINE);
    record->m_port = block->port;
    record->m_ip = block->ip;
    record->m_realIp = block->realIp;
    record->m_connection = block->connection;
    record->m_protocolVersion = block->protocolVersion;
    record->m_protocolVersion2 = block->protocolVersion2;
  }
  return record;
}

void PurgeTemporaryContacts() {
  // Going backwards keeps the remaining indexes right while entries are removed. A record with a
  // window still open is kept for a later call.
  for (int i = g_TemporaryContacts.GetCount() - 1; i >= 0; --i) {
    BCContact* record = ContactAt(g_TemporaryContacts, i);
    if (record->m_windows.GetCount() != 0) continue;
    g_TemporaryContacts.RemoveAt(i);
    delete record;
  }
}

// ---- small services -----------------------------------------------------------------

void ApplyDisplayPreferences(int apply) {
  // With apply 0 the preferences window is only closed, without using or saving the settings.
  if (apply && g_MainWnd && g_CurrentOwner) {
    mainwnd::SetListMode(g_CurrentOwner->m_showOnlineList ? 2 : 1);
    mainwnd::SetListsSorted(g_CurrentOwner->m_sortLists);
    mainwnd::ShowAddFriendItems(g_CurrentOwner->m_removeAddFriend);
    mainwnd::ApplyAutoHide();
    SaveOwnerPart(PART_ALL_PREFS);
    if (g_HiddenTopWindow)
      g_HiddenTopWindow->SetWindowPos(g_CurrentOwner->m_floatTop ? &CWnd::wndTopMost : &CWnd::wndNoTopMost, 0, 0, 0,
                                      0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  if (g_CurrentOwner) g_CurrentOwner->m_windows.CloseKind(WK_PREFERENCES);
}

void CloseUserWindow(BCContact* user, CWnd* window) { user->m_windows.CloseWindowEntry(window); }

void CloseMainWindow() { mainwnd::ExitProgram(); }

void ReloginOwner(BCOwner* owner) { LogInOwner(owner->m_number, 0, nullptr); }

std::string OwnerBasicInfo() { return g_CurrentOwner ? g_CurrentOwner->FormatBasicInfo() : std::string(); }

// ---- the address book ---------------------------------------------------------------------

void ClearAddressBook() {
  for (int i = g_AddressBookContacts.GetCount() - 1; i >= 0; --i) {
    BCContact* record = ContactAt(g_AddressBookContacts, i);
    // Only records that the address book alone holds are freed. One that is also on the contact
    // list belongs there and just loses its place here when the list is emptied.
    if (record->GetListKind() == KIND_ADDRESS_BOOK && !IsContactListed(record)) delete record;
  }
  EmptyList(g_AddressBookContacts);
  FreeAddressBookFolders();
}

BCContact* FindAddressBookContact(DWORD uin) {
  for (int i = 0; i < g_AddressBookContacts.GetCount(); ++i) {
    BCContact* record = ContactAt(g_AddressBookContacts, i);
    // The kind is tested as well as the number, so a record still on this list after its kind has
    // changed is passed over.
    if (record->m_number == uin && record->GetListKind() == KIND_ADDRESS_BOOK) return record;
  }
  return nullptr;
}

BCContact* FindAddressBookUser(DWORD uin) {
  if (g_CurrentOwner && g_CurrentOwner->m_number == uin) return g_CurrentOwner;
  return FindAddressBookContact(uin);
}

void ImportAddressBookEntry(BCContact* record) {
  // Takes ownership of the record: it is deleted if its number is outside 1 to 0x7FFFFFFE, its
  // kind is not kept, or the user is already known, the owner included. The importer must not
  // touch it afterwards.
  DWORD uin = record->m_number;
  int kind = record->GetListKind();
  bool usable = uin >= 1 && uin <= 0x7FFFFFFE && kind != KIND_FUTURE_USER && kind != KIND_NOT_IN_LIST &&
                kind != KIND_RANDOM && kind != KIND_WEB_MESSAGE && !FindAnyUser(uin);
  if (!usable) {
    delete record;
    return;
  }
  record->SetListKind(KIND_ADDRESS_BOOK);
  // The authorization that came with the imported record is not taken over; adding the user later
  // makes AddUserToList fetch his details first.
  record->m_authorization = AUTH_NOT_GIVEN;
  InsertContact(record, 0, 1);
}

namespace {

bool AddressBookOpen() { return g_CurrentOwner && g_CurrentOwner->m_windows.HasKind(WK_ADDRESS_BOOK); }

// The window's answer.
int SendToAddressBook(UINT message, BCAddressBookNode* node) {
  // Uses g_CurrentOwner without a test, so callers check AddressBookOpen first.
  CWnd* window = g_CurrentOwner->m_windows.FindByKind(WK_ADDRESS_BOOK);
  return window ? static_cast<int>(window->SendMessage(message, 0, reinterpret_cast<LPARAM>(node))) : 0;
}

}  // namespace

void UpdateAddressBookContact(BCContact* record, int existing) {
  int kind = record->GetListKind();
  // The list is kept up even while the window is closed; the tree is touched only while it is
  // open. The test by pointer keeps a record from being listed twice.
  if (kind == KIND_ADDRESS_BOOK && IndexIn(g_AddressBookContacts, record) < 0) InsertSorted(g_AddressBookContacts, record);
  if (kind == KIND_FUTURE_USER || kind == KIND_NOT_IN_LIST || kind == KIND_RANDOM || kind == KIND_WEB_MESSAGE) return;
  if (!AddressBookOpen()) return;
  if (existing) {
    if (BCAddressBookNode* node = g_AddressBookTree.FindByItem(record)) SendToAddressBook(WM_PHONEBOOK_TREE_UPDATE, node);
    return;
  }
  // A record that already has a node gets no second one, so calling this again for the same record
  // changes nothing.
  if (g_AddressBookTree.FindByItem(record)) return;
  SendToAddressBook(WM_PHONEBOOK_SET_TREE, AddAddressBookNode(&g_AddressBookTree, record, 0, nullptr));
}

int RemoveAddressBookContact(BCContact* record, int removal) {
  // The list entry goes in every case. The answer is 0 when the window is closed, when the record
  // has no node or when its node is the root; otherwise it is the window's own.
  TakeOut(g_AddressBookContacts, record);
  if (!AddressBookOpen()) return 0;
  BCAddressBookNode* node = g_AddressBookTree.FindByItem(record);
  if (!node || node == &g_AddressBookTree) return 0;
  if (!removal) return SendToAddressBook(WM_PHONEBOOK_TREE_UPDATE, node);
  // Whatever lies below an entry goes back under the root with it gone.
  while (BCAddressBookNode* child = node->m_firstChild) {
    BCAddressBookNode::Unlink(child);
    g_AddressBookTree.InsertChild(child, nullptr);
  }
  BCAddressBookNode::Unlink(node);
  int answer = SendToAddressBook(WM_PHONEBOOK_REMOVE_NODE, node);
  // The window may answer that it keeps the node; with any other answer the node, already
  // unlinked, is freed here.
  if (answer != PHONEBOOK_NODE_KEPT) delete node;
  return answer;
}
