#pragma once
// Everything a contact list shows is a list item: a user record ('USER'),
// a group heading ('GRGR'), a button row ('BUTT') or a separator ('SEPR').
// Also the list kinds and the status flags of user records, the order of
// the groups in a list and the entry behind each row.
#include "data/BCSerializable.h"
#include "platform/kernel/WinTypes.h"

constexpr DWORD TAG_USER = 0x55534552;  // 'USER'
constexpr DWORD TAG_GRGR = 0x47524752;  // 'GRGR'
constexpr DWORD TAG_BUTT = 0x42555454;  // 'BUTT'
constexpr DWORD TAG_SEPR = 0x53455052;  // 'SEPR'

constexpr int KIND_LISTED_ONLINE = 0;
constexpr int KIND_NOT_IN_LIST = 1;
constexpr int KIND_LISTED_OFFLINE = 2;
constexpr int KIND_AWAITING_AUTH = 3;
constexpr int KIND_FUTURE_USER = 4;
constexpr int KIND_ADDRESS_BOOK = 5;
constexpr int KIND_OWNER = 6;
constexpr int KIND_RANDOM = 7;
constexpr int KIND_WEB_MESSAGE = 8;
constexpr int KIND_FOUND = 10;
constexpr int KIND_GROUP = 11;
constexpr int KIND_IGNORE_COPY = 12;
constexpr int KIND_INVISIBLE_COPY = 13;
constexpr int KIND_VISIBLE_COPY = 14;

constexpr DWORD STATUS_ONLINE = 0;
constexpr DWORD STATUS_AWAY = 0x01;
constexpr DWORD STATUS_DND = 0x02;
constexpr DWORD STATUS_NA = 0x04;
constexpr DWORD STATUS_OCCUPIED = 0x10;
constexpr DWORD STATUS_FREE_FOR_CHAT = 0x20;
constexpr DWORD STATUS_INVISIBLE = 0x100;
constexpr DWORD STATUS_WEB_AWARE = 0x10000;
constexpr DWORD STATUS_IP_HIDDEN = 0x20000;
constexpr DWORD STATUS_RANDOM_PARTNER = 0x4000000;

bool IsSpecialListKind(int listKind);
class BCListItem;
// The same test on the list kind of a record.
bool IsSpecialListKind(const BCListItem* item);

class BCListItem : public BCSerializable {
 public:
  BCListItem(DWORD tag, int group);
  BCListItem(const BCListItem& other);
  BCListItem& operator=(const BCListItem&) = delete;
  ~BCListItem() override = default;

  void Serialize(BCStream* stream, DWORD tag) override;
  virtual const char* GetName() const = 0;
  virtual void SetName(const char* name);
  virtual int GetNumber() const;
  virtual void SetListKind(int kind);

  DWORD m_tag;
  int m_group;
};

typedef int (*BCButtonCallback)();

class BCButtonItem : public BCListItem {
 public:
  BCButtonItem(int id, const char* longText, const char* shortText, BCButtonCallback callback);
  ~BCButtonItem() override;

  const char* GetName() const override { return m_longText; }
  void SetName(const char*) override {}
  void SetTexts(const char* longText, const char* shortText);

  char* m_longText = nullptr;
  char* m_shortText = nullptr;
  BCButtonCallback m_callback;
};

class BCGroupItem : public BCListItem {
 public:
  BCGroupItem();
  BCGroupItem(int id, const char* name);
  ~BCGroupItem() override;

  void Serialize(BCStream* stream, DWORD tag) override;
  const char* GetName() const override { return m_name; }
  void SetName(const char* name) override;
  int GetNumber() const override { return m_groupId; }

  char* m_name = nullptr;
  int m_groupId = 0;
};

// The heading row of a group in a contact list: its group id (m_group) is
// the list kind of the records it heads; SetListKind sets it.
class BCSeparatorItem : public BCListItem {
 public:
  explicit BCSeparatorItem(int group);

  // The group's heading text; empty for a group that has none.
  const char* GetName() const override;
  void SetName(const char*) override {}
};

// The heading text of a group id, or null for a group without a heading.
const char* GetSeparatorName(int group);
// The order of two groups in a list: -1, 0 or 1. Ids 0 to 9 (the list
// kinds) go by their display rank; every other id, the button rows' 100
// and up among them, by its value.
int CompareGroupOrder(int first, int second);

// What a row of a contact list holds: the item it shows and, for a record,
// the tag its list was made with (0 for separators and buttons). The list
// owns the entry; it owns separator and button items, never records.
struct BCRowEntry {
  BCListItem* item = nullptr;
  int tag = 0;
};
