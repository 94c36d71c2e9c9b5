#pragma once
// The reminder windows: BCAddReminderDialog ("Add To Reminder") sets a
// reminder for a contact, at a time or in a while, with a note, or shows a
// pending one read-only; BCReminderEventDialog ("Reminder Info") shows a
// fired reminder, modeless, one per contact.
#include <cstdint>
#include <string>

#include "data/BCTime.h"
#include "ui/BCDialog.h"

class BCEventRecord;

// The relative mode's choices: steps of five minutes, and hours 0 to 6,
// then 12 hours, one day and two days.
constexpr int kReminderMinuteStep = 300;
constexpr int kReminderMinuteEntries = 12;
constexpr int kReminderHourEntries = 10;
// The seconds the hours entry stands for.
int ReminderHoursOffset(int entry);
// The note is kept to this many characters.
constexpr int kReminderNoteLimit = 100;

class BCAddReminderDialog : public BCDialog {
 public:
  // due: the due time of a reminder to show (0: a new one).
  BCAddReminderDialog(BCContact* record, int eventKind, const char* text, std::int32_t due, CWnd* parent,
                      int suppressNote);

  BOOL OnInitDialog() override;
  int CanClose() override;
  const BCTime& GetWorkingTime() const { return m_working; }

 protected:
  afx_msg void OnTimeSpin(NMHDR* header, LRESULT* result);
  afx_msg void OnDateSpin(NMHDR* header, LRESULT* result);
  afx_msg void OnRelative();
  afx_msg void OnAbsolute();
  afx_msg void OnAdd();
  afx_msg void OnCancelButton();
  afx_msg LRESULT OnDeferredNote(WPARAM, LPARAM);

  DECLARE_MESSAGE_MAP()

 private:
  void ShowWorkingTime();
  void SetMode(bool relative);

  int m_eventKind;
  std::string m_text;
  std::int32_t m_due;
  int m_suppressNote;
  BCTime m_working;
  CDialog* m_note = nullptr;
};

class BCReminderEventDialog : public BCDialog {
 public:
  BCReminderEventDialog(BCContact* record, const BCEventRecord* event, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;

 protected:
  void OnOK() override;

 private:
  std::string m_caption;
  std::string m_text;
};
