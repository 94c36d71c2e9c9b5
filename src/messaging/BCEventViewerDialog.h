#pragma once
// BCEventViewerDialog: one event of a history tab in full (kind, date,
// time, the other user's details, the whole text), modal over the history
// window, which it asks for the next and previous events. A message offers
// Reply and Forward, a URL GoTo URL and Bookmark.
//
// BCFindTextDialog: a search pattern, its case and direction, each search
// sent to the owner window with the message id given (a BCFindRequest).
#include <string>

#include "ui/BCDialog.h"

class BCEventRecord;

// What a missing and an empty user text show.
constexpr char kNotAvailableText[] = "N\\A";
constexpr char kNotEnteredText[] = "Not Entered";
// Descriptions of a URL are used up to this many characters.
constexpr std::size_t kUrlDescriptionLimit = 511;

// The parts of a URL event's text: the description before the first 0xFE,
// the address after it (empty without one).
std::string UrlDescription(const char* text);
std::string UrlAddress(const char* text);

class BCEventViewerDialog : public BCDialog {
 public:
  BCEventViewerDialog(int mode, BCContact* record, BCEventRecord* event, CWnd* parent);
  ~BCEventViewerDialog() override;

  BOOL OnInitDialog() override;
  int CanClose() override;
  const BCEventRecord* GetEvent() const { return m_event; }

  // The texts as they are shown (made without a window too).
  std::string m_text, m_kind, m_date, m_time, m_nick, m_first, m_last, m_email, m_number;

 protected:
  afx_msg LRESULT OnEventQueued(WPARAM, LPARAM);
  afx_msg void OnNext();
  afx_msg void OnPrevious();
  afx_msg void OnAction();
  afx_msg void OnSecondAction();
  afx_msg void OnDirectories();

  DECLARE_MESSAGE_MAP()

 private:
  void MakeTexts();
  void ShowTexts();
  void SetActionButtons();
  void Step(UINT show, UINT has, int stepped, int other);
  bool IsSentEvent() const;
  std::string Caption(int id) const;

  int m_mode;
  BCEventRecord* m_event;
  CDialog* m_input = nullptr;
};

class BCFindTextDialog : public BCDialog {
 public:
  BCFindTextDialog(BCContact* record, UINT messageId, CWnd* parent);

  BOOL OnInitDialog() override;
  int GetLastResult() const { return m_lastResult; }

 protected:
  afx_msg void OnFindNext();

  DECLARE_MESSAGE_MAP()

 private:
  UINT m_messageId;
  int m_lastResult = -1;
};
