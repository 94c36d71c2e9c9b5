#pragma once
// The directory search's criteria panes: each stretches its group box and
// edits with its own width, keeping their margins.
#include <vector>

#include "ui/BCDialogPage.h"

class BCSearchPane : public BCDialogPage {
 public:
  BCSearchPane(UINT templateId, std::vector<int> fields, std::vector<int> limits, CWnd* parent);
  // The first field, which takes the focus when the pane is shown.
  int FirstField() const { return m_fields.front(); }
  const std::vector<int>& Fields() const { return m_fields; }
  void EnableFields(BOOL enable);
  void ClearFields();

  BOOL OnInitDialog() override;

 protected:
  afx_msg void OnSize(UINT type, int cx, int cy);
  void OnOK() override;
  DECLARE_MESSAGE_MAP()

 private:
  void Stretch(int id, int width);
  std::vector<int> m_fields;
  std::vector<int> m_limits;
  int m_group;
  int m_initialWidth = 0;
  std::vector<RECT> m_initialRects;
};

class BCSearchByEmailPane : public BCSearchPane {
 public:
  explicit BCSearchByEmailPane(CWnd* parent);
};

class BCSearchByNamePane : public BCSearchPane {
 public:
  explicit BCSearchByNamePane(CWnd* parent);
};

class BCSearchByNumberPane : public BCSearchPane {
 public:
  explicit BCSearchByNumberPane(CWnd* parent);
};
