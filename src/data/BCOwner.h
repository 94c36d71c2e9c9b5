#pragma once
// BCOwner: the local user, a contact record of list kind 6 that also carries
// the preferences and the account fields (passwords, registration state,
// web-aware and address-public choices). Reading it opens the owner's seven
// per-owner stores and loads the reminders, the outbox and the saved unread
// events. Also the owner's operations on those stores.
#include "data/BCContact.h"
#include "data/BCPrefs.h"

struct BCConnectionSettings;

extern int g_OwnerObjectCount;

class BCOwner : public BCContact, public BCPrefs {
 public:
  BCOwner();
  explicit BCOwner(DWORD number);
  BCOwner(const BCOwner&) = delete;
  BCOwner& operator=(const BCOwner&) = delete;
  ~BCOwner() override;

  void Serialize(BCStream* stream, DWORD tag) override;
  const char* GetDisplayName() const override;
  void SetStatusFlags(DWORD flags) override;
  void UpdateDisplayName() override;
  bool IsAddressPublic() const override { return m_addressPublic != 0; }
  bool HasStoredEvents() override;
  // Deletes the stored events of one type, or with 0 all but types 13 and 14.
  int RemoveStoredEvents(int eventType) override;
  void Clear(int flag) override;

  // Both base parts keep reply texts under these names; the owner's own are
  // the preferences'.
  using BCPrefs::SetChatMessage;
  using BCPrefs::SetChatReply;
  using BCPrefs::Serialize;

  void SetPassword(const char* text);
  void SetLoginPassword(const char* text);
  DWORD GetServerStatus() const;
  void FillConnectionSettings(BCConnectionSettings* settings) const;
  void SaveStateFlags() const;
  void LoadStateFlags();
  bool IsInInvisibleList(DWORD number) const;
  bool IsInVisibleList(DWORD number) const;
  int CountInvisibleList(int any) const;
  int CountVisibleList(int any) const;
  void DeleteStoredMessages(DWORD number);
  void OpenStores();

  int m_ownerUserType = 0;
  BYTE m_addressPublic = 1;
  BYTE m_webAware = 1;
  int m_savePassword = 0;
  int m_savePasswordAsEntered = 0;
  char* m_storedPassword = nullptr;
  char* m_loginPassword = nullptr;
  int m_registrationState = 0;

 private:
  void Init();
};

bool IsIgnored(DWORD number);
int CountSendLaterRecords(int any);
void ClearSendLaterEvents();
void RemoveSendLaterEventAt(int index);
BCPtrVector* RemoveSendLaterEvents(BCPtrVector* events);
BCEventRecord* RemoveUnreadEventAt(int index);
