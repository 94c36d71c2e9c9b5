#pragma once
// BCAnnouncementsDialog: the announcements the server sent, newest first,
// one at a time with previous and next and a button for the
// announcement's link, beside a painted column of five web links. Opened
// with auto-close it counts down 15 seconds (5 once the announcements were
// shown before); any click in it keeps it open.
#include "data/BCPtrVector.h"
#include "platform/afx/AfxGdi.h"
#include "ui/BCDialog.h"
#include "ui/BCSmallEdits.h"

constexpr UINT_PTR kAnnouncementTimer = 12360;
constexpr UINT kAnnouncementTickMs = 500;
constexpr int kAnnouncementLinks = 5;
constexpr int kAnnouncementsLongSeconds = 15;
constexpr int kAnnouncementsShortSeconds = 5;

class BCAnnouncementsDialog : public BCDialog {
 public:
  // icon: a shared image index (-1: the default one).
  BCAnnouncementsDialog(int autoClose, int icon, CWnd* parent = nullptr);
  ~BCAnnouncementsDialog() override;

  BOOL OnInitDialog() override;

  int GetDisplaySeconds() const { return m_displaySeconds; }
  int GetIndex() const { return m_index; }
  int GetCount() const { return m_messages.GetCount(); }
  bool IsCountingDown() const { return m_autoClose && m_start != kKeptOpen; }
  // The link whose icon holds the client point, or -1.
  int HitTest(POINT point) const;

 protected:
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnPaint();
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg LRESULT OnNcLButtonDown(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCtlColorStatic(WPARAM wParam, LPARAM lParam);
  afx_msg void OnPrevious();
  afx_msg void OnNext();
  afx_msg void OnOpenLink();
  afx_msg void OnDestroy();

  DECLARE_MESSAGE_MAP()

 private:
  static constexpr int kKeptOpen = 0x7FFFFFFF;

  void KeepOpen();
  void ShowCurrent();
  void DrawLinks(CDC* dc);
  void InvalidateLinks();
  void Hover(int link);

  int m_autoClose;
  int m_displaySeconds = kAnnouncementsLongSeconds;
  int m_start = kKeptOpen;
  BCPtrVector m_messages;  // BCPredefinedMessage copies
  int m_index = -1;
  int m_hovered = -1;
  int m_pressed = 0;
  int m_linkY[kAnnouncementLinks] = {};
  BCColorStatic m_labels[kAnnouncementLinks];
  CImageList m_icons, m_pressedIcons, m_frame, m_background, m_logo;
  SIZE m_backgroundSize{};
  int m_logoHeight = 0;
};
