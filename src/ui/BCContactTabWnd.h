#pragma once
// BCContactTabWnd: the main window's tab container. Each tab holds one
// contact list ("All" and "Online"); with one visible tab the first list
// fills the container and there is no tab header, with two or more a
// header of 19 pixels shows the tabs, captioned when they fit and as
// icons with tooltips when they do not.
#include <memory>
#include <string>
#include <vector>

#include "platform/afx/AfxControlsEx.h"
#include "platform/afx/AfxGdi.h"
#include "platform/afx/AfxWnd.h"

class BCContactListBox;

constexpr UINT kFirstTabListId = 12345;
constexpr int kTabHeaderHeight = 19;

class BCContactTabWnd : public CWnd {
 public:
  BCContactTabWnd();
  ~BCContactTabWnd() override;

  using CWnd::Create;
  BOOL Create(const RECT& rect, CWnd* parent, UINT id);
  // Called before the first tab is added.
  void SetImageList(CImageList* images);
  // The tab's new list, or null when it cannot be made.
  BCContactListBox* AddTab(const char* caption, const char* tooltip, int icon, int listKind);
  void SelectTab(int index);
  void SelectTabByKind(int listKind);
  BCContactListBox* GetCurrentList() const;
  BCContactListBox* GetList(int index) const;
  int GetSelectedTab() const { return m_selected; }
  int GetVisibleTabs() const { return m_visibleTabs; }
  int GetTabCount() const { return static_cast<int>(m_lists.size()); }
  // 1: the first list alone, without a header; 2 or more: the tabs.
  void SetTabMode(int count);
  // Whether the header shows the captions (else only the icons).
  bool CaptionsShown() const;
  // The tab's rectangle as the header shows it now.
  RECT TabRect(int index) const;

  void SaveSelectedTab(const char* key, const char* subkey) const;
  int LoadSelectedTab(const char* key, const char* subkey);

  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  afx_msg LRESULT OnCreateTabs(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPaintTabs(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnClick(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSizeTabs(WPARAM wParam, LPARAM lParam);
  LRESULT OnToolTipText(NMHDR* header);

 private:
  RECT ListArea() const;
  void PlaceLists();
  void PaintTab(CDC* dc, int index, bool selected, bool captions);
  int TabAt(int x, int y) const;

  std::vector<std::unique_ptr<BCContactListBox>> m_lists;
  std::vector<RECT> m_iconRects;
  std::vector<RECT> m_captionRects;
  std::vector<int> m_icons;
  std::vector<std::string> m_tooltips;
  int m_selected = -1;
  int m_captionWidthSum = 0;
  int m_visibleTabs = 0;
  CImageList* m_images = nullptr;
  CFont m_font;
  CToolTipCtrl m_tips;

  DECLARE_MESSAGE_MAP()
};
