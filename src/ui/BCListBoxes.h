#pragma once
// The small owner-drawn and ordered list boxes of the dialogs:
// - BCIconListBox: external applications, each name after its 16 x 16 icon
//   when the application is present (rows not owned).
// - BCUserPickListBox: users (BCListItem rows, not owned) sorted by name,
//   a jump by first letter, the selection restored after a refill.
// - BCPresetListBox: "%s - %d" rows for host and port records that the user
//   moves up and down.
// - BCCheckListBox: a check list with two values for its owner.
// - BCMessageLogListBox (ui/BCMessageLogListBox.h): the history windows'
//   message log.
#include "platform/afx/AfxControls.h"
#include "ui/BCMessageLogListBox.h"

class BCExternalApp;
class BCListItem;
class BCServerEntry;


// The row data of the list's current selection, or null.
void* GetSelectedItemData(CListBox* list);
// Deletes every row whose row data is the data.
void RemoveItemsByData(CListBox* list, const void* data);
// An operation of one argument that does nothing, for the controls and
// dialogs that need no measuring or data exchange.
void EmptyOneArgHandler(void* unused);

class BCIconListBox : public CListBox {
 public:
  void DrawItem(LPDRAWITEMSTRUCT item) override;
  void MeasureItem(LPMEASUREITEMSTRUCT item) override;
};

class BCUserPickListBox : public CListBox {
 public:
  // The caret row's item (null when none); remembers that row.
  BCListItem* GetSelectedData();
  // Selects the remembered row again, or the last row when the list has
  // become exactly as long as that index.
  void RestoreSelection();

  void DrawItem(LPDRAWITEMSTRUCT item) override;
  void MeasureItem(LPMEASUREITEMSTRUCT item) override;
  int CompareItem(LPCOMPAREITEMSTRUCT item) override;
  int CharToItem(UINT key, UINT caret) override;

 private:
  int m_rememberedRow = -1;
};

// Preset rows are at most this many bytes (whole characters).
constexpr int kMaxPresetRow = 127;

// Made without LBS_SORT: the user's order is the rows' order.
class BCPresetListBox : public CListBox {
 public:
  int AddPreset(BCServerEntry* entry);
  // Each moves the chosen row one place and keeps it chosen; answers 1 when
  // it can move the same way again, else 0 (also when it did not move).
  int MoveSelectedDown();
  int MoveSelectedUp();

 private:
  void MoveRow(int from, int to);
};

class BCCheckListBox : public CCheckListBox {
 public:
  // The owner's own values.
  int m_value1 = 0;
  int m_value2 = 0;
};

