#pragma once
// BCReportListCtrl: the owner-drawn report list of the search, security,
// recipient and mail windows. It draws every row itself (icon, cell texts
// cut with "..." to fit their columns), keeps the column widths for that,
// keeps showing the chosen row while another control has the focus, and
// asks its subclass for the cell texts.
//
// BCMailHeaderList shows mail headers (not owned); BCContactSelectList shows
// users, owns their records and deletes them when all rows go.
#include <cstddef>
#include <string>

#include "data/BCPtrVector.h"
#include "platform/afx/AfxCommonControls.h"
#include "platform/afx/AfxControlsEx.h"

class BCContact;
class BCMailHeader;

// Posted to a list when a column's width changed: wParam the header's
// handle, lParam the column.
#define WM_COLUMN_RESIZED 2024

// Cell texts use at most this many bytes (whole characters).
constexpr std::size_t kMaxCellText = 255;

class BCReportListCtrl : public CListCtrl {
 public:
  BCReportListCtrl() = default;
  ~BCReportListCtrl() override = default;

  void DrawItem(LPDRAWITEMSTRUCT item) override;
  // The text of a cell, or null.
  virtual const char* GetCellText(LPARAM rowData, int column) = 0;
  // The image of a cell after the first column, or -1.
  virtual int GetCellImage(LPARAM rowData, int column);

  int AddColumn(LPCSTR heading, int format, int width, int subItem);
  int AddCallbackItem(int row, int subItem, LPARAM rowData, int image);
  int GetSelectedIndex() const;
  LPARAM GetSelectedData() const;
  void SetCurrentItem(int row);
  // For the owner, with a header notification about a changed width.
  void OnItemNotify(NMHDR* header, LRESULT* result);
  int GetColumnCount() const { return m_columnWidths.GetCount(); }
  int GetRememberedWidth(int column) const;
  int GetCurrentItem() const { return m_currentRow; }

  afx_msg LRESULT OnColumnResized(WPARAM wParam, LPARAM lParam);
  afx_msg void OnKillFocusReflect(NMHDR* header, LRESULT* result);
  afx_msg void OnSetFocusReflect(NMHDR* header, LRESULT* result);
  afx_msg LRESULT OnSysKeyDown(WPARAM wParam, LPARAM lParam);

 protected:
  // Writes a cell's text, cut to fit, offset pixels in from the cell's left.
  void DrawCellText(CDC* dc, const char* text, const RECT& cell, int offset);

  BCPtrVector m_columnWidths;  // pixel widths as pointer-sized numbers
  int m_currentRow = -1;

  DECLARE_MESSAGE_MAP()
};

// The text cut to fit width pixels of dc: when it is wider, whole characters
// come off its end until the rest and "..." fit; when nothing would fit, the
// text stays as it was.
std::string FitCellText(CDC* dc, const char* text, std::size_t length, int width);

// For the owners' WM_MEASUREITEM: the window's font height + 1, at least 17.
void MeasureTextItemHeight(CWnd* window, LPMEASUREITEMSTRUCT item);
// Deletes every row.
void ClearListView(CListCtrl* list);

class BCMailHeaderList : public BCReportListCtrl {
 public:
  void InsertColumns();
  int AddMessage(BCMailHeader* header);
  const char* GetCellText(LPARAM rowData, int column) override;

  afx_msg void OnColumnClick(NMHDR* header, LRESULT* result);
  afx_msg void OnDeleteAllItems(NMHDR* header, LRESULT* result);

  DECLARE_MESSAGE_MAP()
};

class BCContactSelectList : public BCReportListCtrl {
 public:
  BCContactSelectList();
  // A list whose window outlives the object takes its contacts with it.
  ~BCContactSelectList() override;
  void InsertColumns();
  // The list owns the contact from then on.
  int AddContact(BCContact* contact);
  // Takes the contact's row out; the contact is not deleted.
  void RemoveContact(BCContact* contact);
  BCContact* FindContact(DWORD number) const;
  BCContact* GetSelectedContact() const;
  const char* GetCellText(LPARAM rowData, int column) override;

  afx_msg void OnColumnClick(NMHDR* header, LRESULT* result);
  afx_msg void OnDeleteAllItems(NMHDR* header, LRESULT* result);
  afx_msg void OnDestroy();

 private:
  char m_notAvailable[4];
  char m_numberText[16] = "";

  DECLARE_MESSAGE_MAP()
};

// A sort comparison for the owners: the nicks compared case-blind (ASCII),
// a missing nick after a present one.
int CALLBACK CompareByName(LPARAM first, LPARAM second, LPARAM unused);
