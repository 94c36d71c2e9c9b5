#pragma once
// The entry dialog of one server (1542): a host and a port, or one text of
// a list without a port. The host is at most 100 characters, the port a
// number from 0 to 32767; the prompt and the labels come from the string
// table.
#include "platform/afx/AfxString.h"
#include "ui/BCDialog.h"

class BCServerEntry;

constexpr int kServerTextLimit = 100;
constexpr int kServerPortDigits = 5;
constexpr int kMaxServerDialogPort = 32767;

class BCServerDialog : public BCDialog {
 public:
  // A server: the entry's host and port, or empty fields without one.
  BCServerDialog(UINT captionId, UINT promptId, const BCServerEntry* entry, int withPort, CWnd* parent = nullptr);
  // A text of a list, without a port.
  BCServerDialog(UINT captionId, UINT promptId, const char* text, UINT fieldLabelId, CWnd* parent = nullptr);

  // The text's label from the string table (before the window is made).
  void SetFieldLabel(UINT id) { m_fieldLabelId = id; }

  BOOL OnInitDialog() override;
  void OnOK() override;

  CString m_text;
  CString m_portText;
  int m_port = 0;
  int m_withPort;

 private:
  void SetTextOf(int control, UINT stringId);

  UINT m_captionId;
  UINT m_promptId;
  UINT m_fieldLabelId = 0;
};
