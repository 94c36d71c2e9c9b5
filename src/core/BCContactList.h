#pragma once
// The owner's contact list: adding and removing users, the security lists,
// keeping g_Contacts sorted and the records saved, merging two records of
// one number, the look-ups, the temporary records, and the address book's
// list and operations.
#include <string>

#include "data/BCPtrVector.h"
#include "platform/kernel/WinTypes.h"

class BCContact;
class BCOwner;
class CWnd;

// Notice codes of the contact-operation notice window.
enum : int {
  NOTICE_ADDED = 10,
  NOTICE_AUTH_REQUIRED = 11,
  NOTICE_ALREADY_LISTED = 12,
  NOTICE_CANNOT_ADD = 13,
  NOTICE_ALREADY_IN_ADDRESS_BOOK = 14,
  NOTICE_ADDED_TO_ADDRESS_BOOK = 15,
  NOTICE_AUTH_REQUEST_SENT = 17,
  NOTICE_IGNORED = 24,
  NOTICE_ALREADY_IGNORED = 25,
  NOTICE_INVISIBLE_ADDED = 27,
  NOTICE_ALREADY_INVISIBLE = 28,
  NOTICE_VISIBLE_ADDED = 30,
  NOTICE_ALREADY_VISIBLE = 31,
  NOTICE_INVISIBLE_REMOVED = 33,
  NOTICE_VISIBLE_REMOVED = 34,
};

// The notice window's answer that sends the authorization request.
constexpr int NOTICE_ANSWER_SEND_REQUEST = 22;

// Window kinds these operations look at.
enum : int {
  WK_MESSAGE_SEND = 1,
  WK_URL_SEND = 4,
  WK_USER_NOTICE = 2008,
  WK_USER_INFO_FETCH = 2009,
  WK_ONLINE_ALERT = 2010,
  WK_PREFERENCES = 2011,
  WK_SECURITY = 2040,
  WK_ADDRESS_BOOK = 2021,
};

// Messages sent to the windows these operations keep informed.
enum : UINT {
  WM_ADD_RECIPIENT = WM_USER + 150,
  WM_REMOVE_RECIPIENT = WM_USER + 151,
  WM_CONTACT_KIND_CHANGED = WM_USER + 152,
  WM_SECURITY_LIST_REMOVE = WM_USER + 153,
  WM_SECURITY_LIST_ADD = WM_USER + 154,
  WM_INVISIBLE_LIST_ADD_CONTACT = WM_USER + 155,
  WM_VISIBLE_LIST_ADD_CONTACT = WM_USER + 156,
  WM_PHONEBOOK_TREE_UPDATE = WM_USER + 157,
  WM_PHONEBOOK_SET_TREE = WM_USER + 158,
  WM_PHONEBOOK_REMOVE_NODE = WM_USER + 0x1340,
};

// The address-book window's answer to WM_PHONEBOOK_REMOVE_NODE when a
// dialog of its still refers to the node: the window has taken the node
// and frees it once that dialog has closed.
constexpr LRESULT PHONEBOOK_NODE_KEPT = 2;

constexpr int kSecurityListLimit = 40;

// ---- look-ups -----------------------------------------------------------
int CompareContactUin(const BCContact* contact, DWORD uin);
BCContact* FindAnyUser(DWORD uin);
BCContact* FindUserExceptKind(DWORD uin, int kind);
BCOwner* FindOwner(DWORD uin);
bool ContactNameExists(const char* text);
BCContact* FindTemporaryContact(DWORD uin);
// The listed contact (g_Contacts) with that number, or null.
BCContact* FindListedContact(DWORD uin);
bool CanConnectDirectly(const BCContact* user);
int IsContactListed(const BCContact* contact);

// ---- keeping the list -----------------------------------------------------
void InsertContact(BCContact* record, int alreadyListed, int save);
void ReinsertContact(BCContact* record);
int SaveContact(BCContact* record, int replace);
void SetContactKind(BCContact* record, int newKind);
void OnContactOffline(BCContact* contact);
void CloseOnlineAlert(BCContact* contact);
void CopyContactDetails(const BCContact* from, BCContact* to);

// ---- adding and removing ------------------------------------------------------
BCContact* AddContactToList(BCContact* record, int listKind, int* outNotice);
void AddUserToList(BCContact* record, int noFetch);
void AddUserFromRecord(BCContact* record);
bool AddUserFromSearch(BCContact* record, HWND parent, CWnd** slot, int force);
int AddContactWithAuthorization(BCContact* record, int answer, const char* reason);
void ConfirmAuthorizedUser(BCContact* record, HWND parent, CWnd** slot);
void RemoveContact(BCContact* record);
void RemoveContactIfMainWindow(BCContact* record);
int RemoveUserWithNotice(BCContact* record, HWND parent, CWnd** slot);
void DeleteContact(BCContact* record, int forGood, int keepAddressBook);
void ConfirmRemoveUser(BCContact* record, int forGood, CWnd* confirmWindow);
void MergeContactRecords(BCContact* going, BCContact* surviving);
void AddToIgnoreList(BCContact* record, HWND parent, CWnd** slot);
void AddToInvisibleList(BCContact* record, HWND parent, CWnd** slot);
void RemoveFromInvisibleList(BCContact* record, HWND parent, CWnd** slot);
void AddToVisibleList(BCContact* record, HWND parent, CWnd** slot);
void RemoveFromVisibleList(BCContact* record, HWND parent, CWnd** slot);
void PurgeTemporaryContacts();

// A chat participant's block, as the chat window hands it over.
struct BCChatParticipantBlock {
  DWORD uin;
  DWORD ip;
  DWORD realIp;
  BYTE connection;
  int port;
  WORD protocolVersion;
  short protocolVersion2;
  const char* nick;
};
BCContact* GetChatParticipantRecord(const BCChatParticipantBlock* block);

// ---- small services -----------------------------------------------------------
void ApplyDisplayPreferences(int apply);
void CloseUserWindow(BCContact* user, CWnd* window);
void CloseMainWindow();
void ReloginOwner(BCOwner* owner);
// The owner's basic-information text (Part of the user events he sends).
std::string OwnerBasicInfo();

// ---- the address book ------------------------------------------------------------
// Address-book-only contacts (list kind 5), sorted by number.
extern BCPtrVector g_AddressBookContacts;
void ClearAddressBook();
BCContact* FindAddressBookContact(DWORD uin);
BCContact* FindAddressBookUser(DWORD uin);
void ImportAddressBookEntry(BCContact* record);
void UpdateAddressBookContact(BCContact* record, int existing);
// The address-book window's answer, or 0 when nothing was sent.
int RemoveAddressBookContact(BCContact* record, int removal);

// Empties a list without deleting its items.
void EmptyList(BCPtrVector& list);
