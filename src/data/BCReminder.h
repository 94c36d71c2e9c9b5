#pragma once
// BCReminder: a reminder kept in the owner's reminder store: the type of the
// event it is about, the contact's number, the due time and a text.
#include <cstdint>

#include "data/BCPtrVector.h"
#include "data/BCSerializable.h"
#include "data/BCTime.h"

class BCReminder : public BCSerializable {
 public:
  BCReminder() = default;  // due now
  BCReminder(const BCReminder& other);
  BCReminder& operator=(const BCReminder&) = delete;

  void Serialize(BCStream* stream, DWORD tag) override;
  ~BCReminder() override;

  void SetDueIn(std::int32_t seconds);
  // Takes the heap text; the old one is freed.
  void SetText(char* text);
  BCTime GetTime() const { return m_due; }

  std::int32_t m_subjectType = 0;
  std::int32_t m_contact = 0;
  BCTime m_due;
  char* m_text = nullptr;
};

class BCReminderList : public BCPtrVector {
 public:
  BCReminder* GetReminder(int i) const { return static_cast<BCReminder*>(GetAt(i)); }
  // The first reminder due at exactly that time.
  BCReminder* FindByTime(std::int32_t seconds) const;
  // Fires every reminder due now or earlier.
  void FireDue();
  void Fire(int index);
};
