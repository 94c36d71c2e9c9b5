#pragma once
// BCPhoneTreeView: the phone-book window's tree of folders and entries.
// Every tree item carries its BCAddressBookNode; texts and pictures are
// asked for when drawn. Entries and folders are moved by dragging them in
// the private contact format onto another item of this tree; drags from
// other windows are refused.
#include <memory>

#include "platform/afx/AfxFrame.h"
#include "platform/afx/AfxOle.h"

class BCAddressBookNode;
class BCContact;
class BCListItem;
class BCPhoneTreeDropTarget;

// Pictures of the shared image list.
constexpr int kPhoneFolderClosedImage = 48;
constexpr int kPhoneFolderOpenImage = 49;
constexpr int kPhoneBookOnlyImage = 11;
constexpr int kPhoneContactImage = 47;

class BCPhoneTreeView : public CTreeView {
  DECLARE_DYNCREATE(BCPhoneTreeView)

 public:
  BCPhoneTreeView();
  ~BCPhoneTreeView() override;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

  // Inserts the node's item and its sub-tree's under parent behind after;
  // a parent that now has children is expanded. Answers the new item.
  HTREEITEM InsertNodeItems(BCAddressBookNode* node, HTREEITEM parent, HTREEITEM after);
  // A new folder or record placed by the selection (an expanded folder
  // takes it first, anything else has it behind), selected.
  HTREEITEM InsertEntry(BCListItem* record);
  // Only while this tree's own drag runs: the item under the screen point,
  // highlighted, unless it is the dragged node or lies below it.
  HTREEITEM HitTestDropTarget(int x, int y);
  // Moves the dragged node to the target under the point: 1, or 0 when
  // there is none (nothing changes).
  int DropAt(int x, int y);
  void ClearDropHighlight();
  // 1 when the window may close (the items are gone then); 0 while a
  // dialog of this pane is open, which is asked to close first.
  int CanCloseBook();

  // The model's messages (through the frame).
  LRESULT SetTree(BCAddressBookNode* node);
  LRESULT RemoveNode(BCAddressBookNode* node);
  LRESULT UpdateNode(BCAddressBookNode* node);
  void NewFolder();
  // The root's children in name order, in the model first, then the view.
  void SortRoot();

  HTREEITEM FindItem(const BCAddressBookNode* node) const;
  BCAddressBookNode* NodeOf(HTREEITEM item) const;
  // The dialog of this pane now open (confirmation, fetch, notice), or null.
  CWnd* OpenSubDialog() const { return m_subDialog; }
  int ClosePending() const { return m_closePending; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnRightClick(NMHDR* header, LRESULT* result);
  afx_msg void OnSelChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnGetDispInfo(NMHDR* header, LRESULT* result);
  afx_msg void OnBeginDrag(NMHDR* header, LRESULT* result);
  afx_msg void OnEndLabelEdit(NMHDR* header, LRESULT* result);
  afx_msg void OnItemExpanded(NMHDR* header, LRESULT* result);
  afx_msg void OnKeyDown(NMHDR* header, LRESULT* result);
  afx_msg void OnNewFolder();
  afx_msg void OnRename();
  afx_msg void OnDelete();
  afx_msg void OnAddToContactList();
  afx_msg void OnHomePage();
  afx_msg void OnMail(UINT command);

  DECLARE_MESSAGE_MAP()

 private:
  HTREEITEM InsertItems(BCAddressBookNode* node, HTREEITEM parent, HTREEITEM after);
  // After the sub-dialog: a close asked for meanwhile is made now.
  void EndSubDialog();
  void CollapseIfEmpty(HTREEITEM item);
  void ShowMovedToRoot();
  BCContact* SelectedContact() const;
  void ShowEntry(BCListItem* record);

  std::unique_ptr<BCPhoneTreeDropTarget> m_dropTarget;
  COleDataSource m_dataSource;
  int m_closePending = 0;
  CWnd* m_subDialog = nullptr;
  HTREEITEM m_draggedItem = nullptr;
  // The node dragged or about to be deleted, and the one the sub-dialog is
  // about. A node the model removes while the dialog is open is handed to
  // this pane and freed once the dialog has closed.
  BCAddressBookNode* m_workingNode = nullptr;
  BCAddressBookNode* m_dialogNode = nullptr;
  BCAddressBookNode* m_keptNode = nullptr;
};
