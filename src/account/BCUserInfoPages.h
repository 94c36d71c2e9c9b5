#pragma once
// The five pages of the user information window. Each shows fields of one
// record: editable for the owner's own record, read-only for anybody
// else's. Any edit marks the page changed; the window validates the
// owner's changed pages, sends them, and commits them into the record only
// once the server has stored them.
#include <string>

#include "ui/BCDialogPage.h"

class BCUserInfoPage : public BCDialogPage {
 public:
  BCUserInfoPage(BCContact* contact, UINT templateId, CWnd* parent);

  // Keeps the record and refills the page.
  virtual void SetContact(BCContact* contact);
  // Fills the controls from the record; the page is unchanged afterwards.
  virtual void Refresh() = 0;
  // Empties the editable fields (combos to their first item): changed.
  virtual void ClearFields() = 0;
  // -1 unchanged, 0 not valid (a box said why), 1 valid and changed.
  virtual int Validate() { return m_changed ? 1 : -1; }
  // Writes the fields into the record: unchanged afterwards.
  virtual void Commit() = 0;
  void OnFieldChanged() { m_changed = 1; }
  // A field's text with the blanks around it dropped.
  std::string Field(int id) const;

  int m_changed = 0;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // The record is the owner's own: his fields are edited here.
  bool ForOwner() const;
  // An editable field: the owner's limit, read-only for anybody else.
  void PrepareEdit(int id, int limit);
  // A text of the record as the rules show it.
  void ShowText(int id, const char* text);
  // A number (zip, age) as the rules show it on the first fill and later.
  void ShowNumber(int id, int value);
  void EmptyEdit(int id);
  // A combo box for the owner, its read-only name for anybody else.
  void ShowChoice(int comboId, int nameId);

  bool m_filled = false;  // filled once already
};

class BCUserInfoMainPage : public BCUserInfoPage {
 public:
  BCUserInfoMainPage(BCContact* contact, CWnd* parent);
  void Refresh() override;
  void ClearFields() override;
  int Validate() override;
  void Commit() override;
  // The name labels by the user type the nick gives.
  void SetNameLabels();

 protected:
  BOOL OnInitDialog() override;
};

class BCUserInfoAddressPage : public BCUserInfoPage {
 public:
  BCUserInfoAddressPage(BCContact* contact, CWnd* parent);
  void Refresh() override;
  void ClearFields() override;
  int Validate() override;
  void Commit() override;
  // The country chosen: the item data of the selection, -1 without one.
  int Country() const;
  // A typed number, or -1 when the field is empty.
  int Zip() const;

 protected:
  BOOL OnInitDialog() override;
};

class BCUserInfoMorePage : public BCUserInfoPage {
 public:
  BCUserInfoMorePage(BCContact* contact, CWnd* parent);
  void Refresh() override;
  void ClearFields() override;
  int Validate() override;
  void Commit() override;
  int Age() const;
  int Gender() const;

 protected:
  BOOL OnInitDialog() override;
};

class BCUserInfoAboutPage : public BCUserInfoPage {
 public:
  BCUserInfoAboutPage(BCContact* contact, CWnd* parent);
  void Refresh() override;
  void ClearFields() override;
  void Commit() override;

 protected:
  BOOL OnInitDialog() override;
};

// The owner's own notes about a user: editable whenever a record is set,
// stored with the record at once when saved.
class BCUserInfoNotesPage : public BCUserInfoPage {
 public:
  BCUserInfoNotesPage(BCContact* contact, CWnd* parent);
  void SetContact(BCContact* contact) override;
  void Refresh() override;
  void ClearFields() override {}
  void Commit() override {}
  void SaveNotes();

 protected:
  BOOL OnInitDialog() override;
};
