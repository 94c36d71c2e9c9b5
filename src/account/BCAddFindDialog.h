#pragma once
// The add/find users window: seven picture items (the user search, the
// random chat partner and five web directories) that light up under the
// mouse and open their target on a click, on Enter or by Search. Tab
// moves the pointer, and with it the light, to the next item.
#include "platform/afx/AfxGdi.h"
#include "ui/BCDialog.h"
#include "ui/BCSmallEdits.h"

class BCAddFindDialog : public BCDialog {
 public:
  static constexpr int kItems = 7;

  explicit BCAddFindDialog(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  // Runs the hot item's action when it was pressed, and closes the window.
  void Activate();
  // The item at a client point, -1 for none.
  int ItemAt(POINT client) const;

  BCColorStatic m_titles[kItems];
  BCColorStatic m_descriptions[kItems];
  CFont m_titleFont;
  CImageList m_pictures;
  RECT m_itemRects[kItems]{};
  int m_hotItem = -1;
  int m_pressed = 0;

 protected:
  void OnCancel() override;
  void OnOK() override {}
  afx_msg void OnPaint();
  afx_msg void OnMouseMove(UINT flags, CPoint at);
  afx_msg void OnLButtonDown(UINT flags, CPoint at);
  afx_msg void OnLButtonUp(UINT flags, CPoint at);
  afx_msg void OnSearch();
  DECLARE_MESSAGE_MAP()

 private:
  void MakeTitleFont();
  void MeasureItem(int i);
  void TrackHot(POINT client);
  void RedrawItem(int i);
  void SetItemColors(int i);
  RECT PictureRect(int i) const;
  // Tab: the pointer to 2 pixels inside the next description's top-right
  // corner.
  void PointAtNextItem();
};
