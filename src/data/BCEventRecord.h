#pragma once
// Event records: everything one user sends another (messages, URLs,
// requests, notices, reminders). An event loads itself from a received
// packet, serializes itself with its version gates and describes itself for
// the history (GetHistoryText) and in one line (GetSummary).
#include "data/BCNumberedRecords.h"
#include "data/BCPtrVector.h"
#include "data/BCSerializable.h"
#include "data/BCTime.h"

class BCPacket;
class BCFileList;

constexpr int EVT_MESSAGE = 1;
constexpr int EVT_CHAT_REQUEST = 2;
constexpr int EVT_FILE_REQUEST = 3;
constexpr int EVT_URL = 4;
constexpr int EVT_FUTURE_USER_REGISTERED = 5;
constexpr int EVT_AUTH_REQUEST = 6;
constexpr int EVT_AUTH_DENIED = 7;
constexpr int EVT_AUTH_GRANTED = 8;
constexpr int EVT_SYSTEM_MESSAGE = 9;
constexpr int EVT_EXTERNAL_REQUEST = 10;
constexpr int EVT_ASKED_TO_BE_ADDED = 11;
constexpr int EVT_ADDED_YOU = 12;
constexpr int EVT_PAGER_MESSAGE = 13;
constexpr int EVT_POSTRUNE_MESSAGE = 14;
constexpr int EVT_EMAIL_NOTICE = 15;
constexpr int EVT_CONTACTS = 19;
constexpr int EVT_PHONE_REQUEST = 20;
constexpr int EVT_PHONE_REPLY = 21;
constexpr int EVT_PHONE_DETAILS_REQUEST = 22;
constexpr int EVT_BROADCAST = 23;
constexpr int EVT_REMINDER = 24;
constexpr int EVT_KIND_COUNT = 25;
constexpr int EVT_RESEND_OWNER_INFO = 99;
constexpr int EVT_AWAY_MESSAGE_REQUEST = 1000;
constexpr int EVT_OCCUPIED_MESSAGE_REQUEST = 1001;
constexpr int EVT_NA_MESSAGE_REQUEST = 1002;
constexpr int EVT_DND_MESSAGE_REQUEST = 1003;
constexpr int EVT_FFC_MESSAGE_REQUEST = 1004;
constexpr int EVT_INFO_REQUEST = 1006;
constexpr int EVT_PHONE_DETAILS_REPLY = 1008;

constexpr int EVENT_DIR_RECEIVED = 0;
constexpr int EVENT_DIR_SENT = 1;
constexpr int EVENT_DIR_SEND_LATER_SERVER = 2;
constexpr int EVENT_DIR_SEND_LATER_DIRECT = 3;

constexpr DWORD EVF_NORMAL = 0x00100000;
constexpr DWORD EVF_QUEUE_ONLY = 0x00200000;
constexpr DWORD EVF_URGENT = 0x00400000;
constexpr DWORD EVF_FROM_SERVER = 0x00100000;

constexpr int STORED_EVENT_COMMAND = 2040;

const char* GetEventKindName(int kind);

class BCEventRecord : public BCSerializable {
 public:
  BCEventRecord();
  BCEventRecord(int kind, DWORD number, const char* text);
  BCEventRecord(const BCEventRecord&) = delete;
  BCEventRecord& operator=(const BCEventRecord&) = delete;
  ~BCEventRecord() override;

  void Serialize(BCStream* stream, DWORD tag) override;
  virtual void LoadFromPacket(BCPacket* packet, int sent);
  virtual void GetHistoryText(char* buffer, int size);
  virtual void GetSummary(char* buffer, int size);

  const char* GetKindName() const;
  char* GetSenderName(char* buffer, int size) const;
  void SetText(const char* text);
  bool IsUrgent() const { return (m_flags & EVF_URGENT) != 0; }

  int m_direction = EVENT_DIR_RECEIVED;
  int m_requestId = 0;
  short m_kind = 0;
  int m_highFlag = 0;
  BYTE m_reminderFlag = 0;
  int m_reminderAction = 0;
  BCTime m_dueTime;
  DWORD m_number = 0;
  char* m_text = nullptr;
  BCTime m_time;
  int m_result = -1;
  DWORD m_flags = 0;
};

// Unread-queue order: 1 when the new event comes after the queued one.
int CompareEvents(const BCEventRecord* queued, const BCEventRecord* event);
// Where a new event goes in a list of events in that order: before the
// first listed one it does not come after. With ordered (the list is known
// to be in that order: events keep their time and urgency once listed),
// found by halving the list rather than walking it; the same place either
// way.
int EventPosition(const BCPtrVector& list, const BCEventRecord* event, bool ordered);
// Reads a stored event's date (after the number) into the packet's time.
void ReadPacketDate(BCPacket* packet);
// Makes the record class that a stored event of this kind is read into.
BCEventRecord* MakeStoredEvent(int kind);
// The kind of a stored event record, read after its data version; the
// record is left at its start.
int PeekStoredEventKind(class BCMemoryStream& record);

class BCRequestEvent : public BCEventRecord {
 public:
  BCRequestEvent() = default;
  BCRequestEvent(int kind, DWORD number, const char* text) : BCEventRecord(kind, number, text) {}
  void LoadFromPacket(BCPacket* packet, int sent) override;

  DWORD m_senderIp = 0;
  DWORD m_senderRealIp = 0;
  int m_senderPort = 0;
  BYTE m_senderConnection = 0;

 protected:
  void LoadRequestFields(BCPacket* packet, int sent);
};

class BCMessageEvent : public BCRequestEvent {
 public:
  using BCRequestEvent::BCRequestEvent;
  void LoadFromPacket(BCPacket* packet, int sent) override;
};

class BCInfoRequestEvent : public BCRequestEvent {
 public:
  using BCRequestEvent::BCRequestEvent;
  void LoadFromPacket(BCPacket* packet, int sent) override;
};

class BCChatRequestEvent : public BCRequestEvent {
 public:
  BCChatRequestEvent();
  BCChatRequestEvent(DWORD number, const char* text);
  ~BCChatRequestEvent() override;

  void Serialize(BCStream* stream, DWORD tag) override;
  void LoadFromPacket(BCPacket* packet, int sent) override;
  void GetHistoryText(char* buffer, int size) override;
  void GetSummary(char* buffer, int size) override;

  int m_port = 0;
  char* m_chatText = nullptr;
  int m_reply2 = 0;
};

class BCFileRequestEvent : public BCRequestEvent {
 public:
  BCFileRequestEvent();
  BCFileRequestEvent(DWORD number, const char* description, const char* fileNames,
                     const BCFileList* files);
  ~BCFileRequestEvent() override;

  void Serialize(BCStream* stream, DWORD tag) override;
  void LoadFromPacket(BCPacket* packet, int sent) override;
  void GetHistoryText(char* buffer, int size) override;
  void GetSummary(char* buffer, int size) override;
  void SetSavePath(const char* folder);

  int m_port = 0;
  int m_totalSize = 0;
  char* m_fileNames = nullptr;
  char* m_saveFolder = nullptr;
  int m_reply2 = 0;
  BCFileList* m_fileList = nullptr;
};

class BCExternalApp;

class BCExternalRequestEvent : public BCRequestEvent {
 public:
  BCExternalRequestEvent();
  BCExternalRequestEvent(DWORD number, const char* text, const BCExternalApp* definition,
                         const BCPtrVector* args, const char* paramText, int storedValue,
                         int kind);
  ~BCExternalRequestEvent() override;

  void Serialize(BCStream* stream, DWORD tag) override;
  void LoadFromPacket(BCPacket* packet, int sent) override;
  void GetHistoryText(char* buffer, int size) override;
  void GetSummary(char* buffer, int size) override;

  int m_externalKind = 0;
  char* m_commandLine = nullptr;
  char* m_serverCommandLine = nullptr;
  char* m_appName = nullptr;
  char* m_extension = nullptr;
  char* m_path = nullptr;
  char* m_serverPath = nullptr;
  char* m_description = nullptr;
  char* m_paramText = nullptr;
  int m_packetValue = 0;
  int m_storedValue = 0;
  BCPtrVector* m_args = nullptr;

 private:
  void DeleteArgs();
  void ReadArgs(BCStream* stream);
  void WriteArgs(BCStream* stream) const;
};

class BCPhoneDetailsRequestEvent : public BCRequestEvent {
 public:
  BCPhoneDetailsRequestEvent() { m_kind = EVT_PHONE_DETAILS_REQUEST; }
  void LoadFromPacket(BCPacket* packet, int sent) override;

  int m_updateStamp = 0;
};

class BCPhoneDetailsReplyEvent : public BCRequestEvent {
 public:
  BCPhoneDetailsReplyEvent() { m_kind = static_cast<short>(EVT_PHONE_DETAILS_REPLY); }
  ~BCPhoneDetailsReplyEvent() override;
  void LoadFromPacket(BCPacket* packet, int sent) override;

  BCPhoneLocationList m_locations;
  int m_noDetails = 0;
  int m_senderStamp = 0;
};
