#pragma once
// BCContact: the record of one user of the network (number, names, details,
// list kind, status, direct-connection address), with his per-user settings,
// his open windows and his event queues. BCPeerAddress is the direct address
// handed to the network code.
#include "data/BCListItem.h"
#include "data/BCNumberedRecords.h"
#include "data/BCPtrVector.h"
#include "data/BCRecordText.h"
#include "data/BCUserSettings.h"
#include "data/BCWindowRegistry.h"

class BCEventRecord;
struct BCIndexEntry;
class CWnd;

constexpr BYTE AUTH_REQUIRED = 0;
constexpr BYTE AUTH_ALWAYS = 1;
constexpr BYTE AUTH_NOT_GIVEN = 2;
constexpr BYTE AUTH_ALWAYS_KEPT = 3;

struct BCPeerAddress {
  BCPeerAddress() = default;
  BCPeerAddress(const BCPeerAddress&) = delete;
  BCPeerAddress& operator=(const BCPeerAddress&) = delete;
  ~BCPeerAddress();

  DWORD m_number = 0;
  DWORD m_ip = 0;
  DWORD m_realIp = 0;
  BYTE m_connection = 4;
  int m_connectPort = 0;
  int m_port = 0;
  WORD m_protocolVersion = 0;
  short m_protocolVersion2 = 0;
  char* m_displayName = nullptr;
  char* m_extra = nullptr;
  // The listening port of the user's connection manager (from his hello; 0
  // for an old peer). Kept in memory only.
  int m_managerPort = 0;
};

const char* GetGenderName(int index);
int BasicInfoLength(const char* text);

class BCContact : public BCListItem, public BCUserSettings {
 public:
  BCContact();
  explicit BCContact(int listKind);
  BCContact(int listKind, DWORD number, const char* name);
  BCContact(int listKind, DWORD number);
  BCContact(int listKind, const char* email);
  BCContact(int listKind, DWORD number, const char* nick, const char* first, const char* last,
            const char* email, BYTE authorization);
  BCContact(const BCContact& other);
  BCContact& operator=(const BCContact&) = delete;
  ~BCContact() override;

  // Virtual operations in their slot order after Serialize and the destructor.
  void Serialize(BCStream* stream, DWORD tag) override;
  const char* GetName() const override { return GetDisplayName(); }
  virtual const char* GetDisplayName() const;
  virtual void SetAlias(const char* alias);
  int GetNumber() const override { return static_cast<int>(m_number); }
  void SetListKind(int kind) override;
  virtual int GetUserTypeFromNick() const;
  virtual void SetStatusFlags(DWORD flags);
  virtual void UpdateDisplayName();
  virtual bool IsAddressPublic() const;
  virtual bool HasStoredEvents();
  virtual int RemoveStoredEvents(int which);
  virtual void Clear(int closeWindows);

  int GetListKind() const { return m_group; }
  void SetNick(const char* text);
  void SetFirstName(const char* text);
  void SetLastName(const char* text);
  void SetEmail(const char* text);
  void SetCity(const char* text);
  void SetState(const char* text);
  void SetAbout(const char* text);
  void SetHomepage(const char* text);
  void SetPhone(const char* text);
  void SetNotes(const char* text);
  void SetNumber(DWORD number);
  void SetNumberText(const char* text);
  void SetAgeText(const char* text);
  void SetAuthorization(BYTE value);
  void SetStatus(DWORD flags);
  void ClearStatusBits(DWORD bits);
  const char* GetGenderName();
  const char* GetAuthorizationName();
  // The basic-info text: nick, first and last name, e-mail and the
  // authorization digit, separated by 0xFE.
  std::string FormatBasicInfo() const;
  char* FormatBasicInfo(char* buffer, std::size_t size) const;
  void ParseBasicInfo(const char* text);
  void FillPeerAddress(BCPeerAddress* address) const;
  // The peer's reply texts (the occupied one through the free-for-chat
  // reply setter's name, the DND one through the chat message setter's).
  void SetChatReply(const char* text);
  void SetChatMessage(const char* text);

  // Unread queue.
  bool HasUnreadEvents() const;
  bool IsFirstEventUrgent() const;
  int QueueUnreadEvent(BCEventRecord* event);
  BCEventRecord* GetFirstUnreadEvent() const;
  BCEventRecord* TakeUnreadEvent(int store, int mark);
  // Stored events.
  int CountStoredEvents() const;
  void AddStoredEvent(BCEventRecord* event);
  BCEventRecord* TakeStoredEventAt(int index);
  void DeleteStoredEvents(BCPtrVector* events);
  void LoadStoredEvents();
  void SaveStoredEvents();
  void DropStoredEvents();
  // Outbox and saved unread events.
  BCIndexEntry* QueueSendLater(BCEventRecord* event);
  void CollectSendLaterEvents(BCPtrVector* list, int mode);
  BCIndexEntry* AddUnreadEvent(BCEventRecord* event);
  void RemoveUnreadEvent(BCEventRecord* event);
  BCPtrVector* GetSendLaterEvents(int flag, int* count = nullptr) const;
  BCPtrVector* GetUnreadEvents(int flag, int* count = nullptr) const;

  int m_storedEventMark = 0;
  int m_showingEventMark = 0;
  int m_refreshMark = 0;
  char* m_occupiedReply = nullptr;
  char* m_dndReply = nullptr;
  int m_lastReplyKind = 0;
  DWORD m_statusFlags = 0;
  signed char m_timeZone = 0;
  char* m_nick = nullptr;
  char* m_firstName = nullptr;
  char* m_lastName = nullptr;
  char* m_email = nullptr;
  char* m_numberText = nullptr;
  char* m_alias = nullptr;
  char* m_phone = nullptr;
  char* m_notes = nullptr;
  int m_zip = 0;
  int m_temporary = 0;
  char* m_city = nullptr;
  char* m_state = nullptr;
  char* m_about = nullptr;
  char* m_homepage = nullptr;
  int m_country = 0;
  int m_age = 0;
  BYTE m_gender = 0;
  BYTE m_authorization = AUTH_NOT_GIVEN;
  CWnd* m_floatingWindow = nullptr;
  DWORD m_number = 0;
  int m_port = 0;
  DWORD m_ip = 0;
  DWORD m_realIp = 0;
  WORD m_protocolVersion = 0;
  short m_protocolVersion2 = 0;
  BYTE m_connection = 0;
  BCWindowRegistry m_windows;
  // Points at one of the record's own texts or at a constant; never freed.
  const char* m_displayName = nullptr;
  BCPhoneLocationList m_phoneLocations;
  BCPtrVector* m_unreadEvents = nullptr;
  // The unread queue is in its events' order (nothing was put in out of it).
  bool m_unreadInOrder = true;
  BCPtrVector* m_storedEvents = nullptr;
  int m_firstEventKind = 0;
  int m_prevFirstEventKind = 0;
  // Not stored: kept while the program runs.
  int m_eventWindowMark = 0;     // 1 while an event window of the user is open
  int m_directOnly = 0;          // met through the random search or in a chat
  char* m_awayReply = nullptr;   // the away and N/A texts he answered with
  char* m_naReply = nullptr;
  int m_showAwayNotice = 1;      // whether his away and N/A answers are shown
  int m_showNaNotice = 1;
  int m_phoneDetailsTime = 0;    // last retrieval of his phone details
  int m_phoneListStamp = 0;      // the list stamp received with them

 protected:
  void ResetRecord();
  void ReadSettings(BCStream* stream, WORD version);
  void WriteSettings(BCStream* stream);
  void DeleteEventLists();
  bool KeepsNoStoredEvents() const;

 private:
  void SetNumberFields(DWORD number);
};
