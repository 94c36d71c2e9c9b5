#pragma once
// A list of list items in an owner-drawn, sorted list box without stored
// texts: records under the heading row of their group, button rows after
// every group, keyboard moves between user rows, type-ahead by name and the
// in-place rename of a row. Each row's data is a BCRowEntry the list owns;
// the list owns its separator and button items, never the records.
#include <unordered_map>
#include <vector>

#include "data/BCListItem.h"
#include "data/BCPtrVector.h"
#include "platform/afx/AfxControls.h"
#include "ui/BCSmallEdits.h"

class BCContact;

// The id of the rename edit inside the list.
constexpr UINT kRenameEditId = 110;
// The main window's 500 ms tick, passed on to the lists so event icons blink.
constexpr UINT_PTR kBlinkTimerId = 12345;

class BCUserListBox : public CListBox {
 public:
  // Answers 0 when the item matches the value.
  typedef int (*BCItemPredicate)(const BCListItem* item, int value);

  explicit BCUserListBox(int entryTag);
  ~BCUserListBox() override;
  BCUserListBox(const BCUserListBox&) = delete;
  BCUserListBox& operator=(const BCUserListBox&) = delete;

  // Both answer the record's row.
  int AddRecord(BCListItem* record);
  int InsertEntry(BCRowEntry* entry);
  // The list takes the item; its row shows once a record of its group does.
  void AddSeparator(BCSeparatorItem* separator);
  // The list takes the item.
  void AddButton(BCButtonItem* button);
  int RemoveRecord(BCListItem* record);
  // The record's entry, now the caller's; null when it has no row.
  BCRowEntry* RemoveEntry(BCListItem* record);
  int RedrawRecord(BCListItem* record);
  int FindRow(const BCListItem* record) const;
  BCListItem* FindItem(BCItemPredicate predicate, int value) const;
  BCListItem* FindItemByGroup(int group) const;
  BCContact* GetSelectedContact() const;
  virtual int SelectRecord(BCListItem* record);
  void MoveRecordToGroup(BCListItem* record, int listKind);
  void MoveRecordToGroupTop(BCListItem* record);
  void RebuildRows();
  void SetButtonRowsHidden(int hide);
  void SetSorted(int flag);
  void Resort();

  int StartRename();
  void CommitRename();
  void EndRename();
  int GetSelectionScreenRect(RECT* rect) const;

  // The row's item, or null for an invalid row.
  BCListItem* ItemAt(int row) const;
  int RenameRow() const { return m_renameRow; }

  void MeasureItem(LPMEASUREITEMSTRUCT item) override;
  int CompareItem(LPCOMPAREITEMSTRUCT item) override;
  int VKeyToItem(UINT key, UINT caret) override;
  int CharToItem(UINT key, UINT caret) override;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg HBRUSH CtlColor(CDC* dc, UINT ctlColor);

  // Steps shared by every list's order: the groups' order, then the
  // heading before its records; 0 when both rows are records of one group.
  static int CompareGroupAndKind(const BCRowEntry* first, const BCRowEntry* second);
  int CompareNames(const BCRowEntry* first, const BCRowEntry* second) const;
  bool IsUserRow(int row) const;
  static bool IsUserItem(const BCListItem* item);
  int AddRow(BCRowEntry* entry);
  void DeleteRowOf(const BCRowEntry* entry);
  // The entry's first row (the list box's own index finds it), -1 when none.
  int RowOf(const BCRowEntry* entry) const;
  // Every entry the list holds, found by its item; and the records' entries
  // counted by the group they were put in under.
  void Remember(BCRowEntry* entry);
  void Forget(const BCRowEntry* entry);
  void KeepRecordEntry(BCRowEntry* entry);
  bool DropRecordEntry(BCRowEntry* entry);
  // The records' entries in the order they came, now the caller's.
  std::vector<BCRowEntry*> TakeRecordEntries();
  void HideAllSeparators();
  // The hidden heading of the group, now shown (its row the caller's to
  // add); null when it shows already.
  BCRowEntry* ShowSeparatorOf(int group);
  void AddButtonRows();
  void DeleteButtonRows();
  void PlaceRenameEdit();
  // The client area below the row (false when none shows), and whether any
  // of an area waits to be painted.
  bool AreaBelowRow(int row, RECT* area) const;
  bool AnyDue(const RECT& area) const;
  // The first user row from start on, wrapping to the top, whose item the
  // test accepts; -1 when none.
  template <class Test>
  int FindUserRowFrom(int start, Test test) const;
  int SearchByName(int start);

  int m_entryTag;
  int m_sortByName = 0;
  BCPtrVector m_entries;
  BCPtrVector m_hiddenSeparators;
  BCPtrVector m_separators;
  BCPtrVector m_buttons;
  std::unordered_map<const BCListItem*, std::vector<BCRowEntry*>> m_entriesOf;
  std::unordered_map<const BCRowEntry*, int> m_groupOf;
  std::unordered_map<int, int> m_groupEntries;
  BCRenameEdit m_renameEdit;
  int m_renameRow = -1;
  int m_buttonsShown = 1;
  CString m_typeAhead;
  DWORD m_typeAheadTick = 0;

  DECLARE_MESSAGE_MAP()
};
