/*
 * Declares the records and the typed pointer lists that hold them. A record keeps its text in raw
 * char pointers and reads or writes itself as number n below a base and sub key, while the
 * registry calls of a list take only base and sub. The lists store untyped pointers and cast them
 * back on access without a check, so a list must hold records of its own type only. Phone
 * locations can also pass through a BCStream. Predefined messages have no list class here, so
 * their users supply the numbers themselves.
 */
#pragma once
// Small preference records kept in the registry as numbered keys below a list
// key ("<list key>\Server<n>", "RandomGroup<n>", "PhoneLocations<n>",
// "Message<n>"): servers, random-chat groups, phone locations and server
// messages, with their lists. Also brings in the reminder record, the
// id-keyed property list and the two-sound player.
#include <cstdint>

#include "data/BCPropertyList.h"
#include "data/BCPtrVector.h"
#include "data/BCReminder.h"
#include "data/BCSoundPair.h"
#include "data/BCStream.h"

// The default server of a list that holds none (set at start-up).
extern char* g_DefaultServerHost;
// Goes with g_DefaultServerHost: the two together name one server, so change them together.
extern int g_DefaultServerPort;

class BCServerEntry {
 public:
  BCServerEntry() = default;
  BCServerEntry(const BCServerEntry& other);
  BCServerEntry(const char* host, int port, int version = -1);
  // Deleted because a memberwise copy would leave two entries holding the same m_host pointer. The
  // copy constructor is the way to get a second entry.
  BCServerEntry& operator=(const BCServerEntry&) = delete;
  ~BCServerEntry();

  void SetHost(const char* host);
  bool Matches(const BCServerEntry& other) const;
  bool Is(const char* host, int port) const;
  bool ReadRegistry(const char* base, const char* sub, int n);
  void WriteRegistry(const char* base, const char* sub, int n) const;

  // The constructor's version argument also defaults to -1, so a caller that gives only host and
  // port passes the same value an empty entry has.
  int m_version = -1;
  char* m_host = nullptr;
  int m_port = 0;
};

// Frees only its array; the owner deletes the entries.
class BCServerList : public BCPtrVector {
 public:
  virtual ~BCServerList() = default;
  BCServerEntry* GetEntry(int i) const { return static_cast<BCServerEntry*>(GetAt(i)); }
  BCServerEntry* FindByVersion(int version) const;
  BCServerEntry* Find(const BCServerEntry& entry) const;
  BCServerEntry* FindHostPort(const char* host, int port) const;
  void ReadRegistry(const char* base, const char* sub);
  void WriteRegistry(const char* base, const char* sub) const;
};

class BCRandomGroup {
 public:
  BCRandomGroup() = default;
  BCRandomGroup(const BCRandomGroup& other);
  BCRandomGroup(int number, const char* name, int version = -1);
  BCRandomGroup& operator=(const BCRandomGroup&) = delete;
  ~BCRandomGroup();

  // Only the number decides. Group 3 named "A" at version 1 matches group 3 named "B" at version
  // 2, so a match does not mean that name or version are equal.
  bool Matches(const BCRandomGroup& other) const { return m_number == other.m_number; }
  bool HasNumber(int number) const { return m_number == number; }
  bool ReadRegistry(const char* base, const char* sub, int n);
  void WriteRegistry(const char* base, const char* sub, int n) const;

  int m_version = -1;
  int m_number = 0;
  char* m_name = nullptr;
};

class BCRandomGroupList : public BCPtrVector {
 public:
  virtual ~BCRandomGroupList() = default;
  BCRandomGroup* GetGroup(int i) const { return static_cast<BCRandomGroup*>(GetAt(i)); }
  BCRandomGroup* Find(const BCRandomGroup& group) const;
  int MaxVersion() const;
  void ReadRegistry(const char* base, const char* sub);
  void WriteRegistry(const char* base, const char* sub) const;
};

class BCPhoneLocation {
 public:
  BCPhoneLocation() = default;
  BCPhoneLocation(const BCPhoneLocation& other);
  BCPhoneLocation(const char* location, const char* areaCode, const char* number, const char* country,
                  const char* localPrefix, const char* longDistancePrefix, const char* internationalPrefix,
                  int isCurrent, int isManual, const char* extension);
  // Deleted for the same reason as in the server entry: eight raw string pointers would otherwise
  // be shared by two locations.
  BCPhoneLocation& operator=(const BCPhoneLocation&) = delete;
  ~BCPhoneLocation();

  void SetLocation(const char* text);
  void SetAreaCode(const char* text);
  void SetNumber(const char* text);
  void SetCountry(const char* text);
  void SetExtension(const char* text);
  bool SameName(const BCPhoneLocation& other) const;
  bool HasName(const char* name) const;
  bool ReadRegistry(const char* base, const char* sub, int n);
  void WriteRegistry(const char* base, const char* sub, int n) const;
  void Serialize(BCStream* stream, DWORD tag);

  char* m_location = nullptr;
  char* m_areaCode = nullptr;
  char* m_number = nullptr;
  char* m_country = nullptr;
  char* m_localPrefix = nullptr;
  char* m_longDistancePrefix = nullptr;
  char* m_internationalPrefix = nullptr;
  char* m_extension = nullptr;
  // The mark sits in the location itself and the list has no field of its own for it, so code that
  // moves the mark has to clear the old location as well as set the new one.
  int m_isCurrent = 0;
  int m_isManual = 0;
};

class BCPhoneLocationList : public BCPtrVector {
 public:
  virtual ~BCPhoneLocationList() = default;
  BCPhoneLocation* GetLocation(int i) const { return static_cast<BCPhoneLocation*>(GetAt(i)); }
  BCPhoneLocation* FindCurrent() const;
  int CurrentIndex() const;
  int IndexOf(const BCPhoneLocation& location) const;
  int IndexOfName(const char* name) const;
  void ReadRegistry(const char* base, const char* sub);
  void WriteRegistry(const char* base, const char* sub) const;
  // The second int is read only when dataVersion is above 135.
  void Serialize(BCStream* stream, DWORD tag, int dataVersion);
  // Deletes every location and empties the list.
  void DeleteLocations();

  std::int32_t m_lastUpdate = 0;
  // Stays 0 until something sets it. Data of version 135 or below has no value for it; 136 is the
  // first version that does.
  std::int32_t m_second = 0;
};

class BCPredefinedMessage {
 public:
  BCPredefinedMessage() = default;
  BCPredefinedMessage(const char* message, const char* urlName, const char* url, const char* date);
  BCPredefinedMessage(const BCPredefinedMessage& other);
  // Deleted so that two messages cannot end up with the same four string pointers.
  BCPredefinedMessage& operator=(const BCPredefinedMessage&) = delete;
  ~BCPredefinedMessage();

  bool ReadRegistry(const char* base, const char* sub, int n);
  void WriteRegistry(const char* base, const char* sub, int n) const;

  char* m_message = nullptr;
  char* m_urlName = nullptr;
  char* m_url = nullptr;
  char* m_date = nullptr;
};
