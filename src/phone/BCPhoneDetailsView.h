#pragma once
// BCPhoneDetailsView: the phone-book window's right pane, the embedded user
// information pages of the entry chosen in the tree.
#include "platform/afx/AfxFrame.h"

class BCContact;
class BCListItem;
class BCUserInfoDialog;

class BCPhoneDetailsView : public CView {
  DECLARE_DYNCREATE(BCPhoneDetailsView)

 public:
  BCPhoneDetailsView() = default;

  void OnDraw(CDC*) override {}
  // Shows the record's pages (null: none).
  void ShowEntry(BCContact* record);
  // Shows none when the record is the one shown.
  void ForgetEntry(const BCListItem* record);
  BCContact* GetEntry() const { return m_record; }
  BCUserInfoDialog* GetInfoDialog() const { return m_info; }
  // The embedded pages' size as their template makes them.
  SIZE InfoSize() const { return m_infoSize; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  BCContact* m_record = nullptr;
  BCUserInfoDialog* m_info = nullptr;  // a child window, which deletes itself
  SIZE m_infoSize{0, 0};
};
