#pragma once
// The recipients of a multi-recipient send window: the owner's contacts by
// group, each row with a check box (chosen or not) or the state of its send
// (sending, delivered, failed, away, queued, not available). A row's mark
// is its entry's tag (messaging/BCSendMessages.h, RCPT_*).
#include "data/BCPtrVector.h"
#include "ui/BCUserListBox.h"

class BCContact;

class BCRecipientListBox : public BCUserListBox {
 public:
  // The contact-list mode of the base whose entries carry marks.
  static constexpr int kRecipientMode = 4;

  BCRecipientListBox();

  void AddRecipient(BCContact* contact, DWORD mark);
  // The entry of the user gets the mark; its row is redrawn.
  void SetEntryFlags(DWORD uin, DWORD mark);
  DWORD EntryFlags(DWORD uin) const;
  // Appends the number of every entry whose mark shares a bit with the
  // mask; 1 when one of them is not on the list, waits for authorization
  // or is a random partner.
  int CollectUins(BCPtrVector* uins, DWORD mask) const;
  void RemoveEntriesWithFlags(DWORD mask);
  int HasEntriesWithFlags(DWORD mask) const;
  // The contact's row goes from the group of his previous kind to his
  // current one; the contact itself is left as it is.
  void MoveRecordToKind(BCContact* contact, int previousKind);
  // Whether the user's clicks toggle the chosen marks.
  void SetToggling(int on) { m_toggling = on; }
  int IsToggling() const { return m_toggling; }
  int EntryCount() const { return m_entries.GetCount(); }

  void DrawItem(LPDRAWITEMSTRUCT item) override;

 protected:
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  BCRowEntry* EntryOfUin(DWORD uin) const;
  void DrawSeparator(CDC* dc, const RECT& r, const BCListItem* item);
  void DrawMark(CDC* dc, const RECT& r, DWORD mark);

  int m_toggling = 1;

  DECLARE_MESSAGE_MAP()
};
