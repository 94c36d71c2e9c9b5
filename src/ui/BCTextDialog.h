#pragma once
// Dialogs that show one text: BCTextDialog shows or asks for it (read-only
// when its limit is 0 or less), BCLinkTextDialog shows it beside a button
// that opens a web address.
#include "platform/afx/AfxString.h"
#include "ui/BCDialog.h"

class BCTextDialog : public BCDialog {
 public:
  // icon: an index of the shared image list, -1 for the default one.
  BCTextDialog(BCContact* context, int limit, UINT captionId, UINT labelId, const char* text, int icon,
               CWnd* parent = nullptr);

  BOOL OnInitDialog() override;

  int m_limit;
  UINT m_captionId;
  UINT m_labelId;
  // After OK: the text as edited, trimmed on both sides.
  CString m_text;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
};

class BCLinkTextDialog : public BCDialog {
 public:
  BCLinkTextDialog(BCContact* context, const char* caption, const char* text, const char* linkCaption,
                   const char* url, int icon, DWORD helpId, CWnd* parent = nullptr);
  // The caption and the text from the string table.
  BCLinkTextDialog(BCContact* context, UINT captionId, UINT textId, const char* linkCaption, const char* url,
                   int icon, DWORD helpId, CWnd* parent = nullptr);
  ~BCLinkTextDialog() override;
  BCLinkTextDialog(const BCLinkTextDialog&) = delete;
  BCLinkTextDialog& operator=(const BCLinkTextDialog&) = delete;

  BOOL OnInitDialog() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnLink();

  char* m_caption;
  char* m_linkCaption;
  char* m_url;
  CString m_text;

  DECLARE_MESSAGE_MAP()
};

// The shared image list's icon of the index; -1 gives none, which a
// BCDialog takes as its default icon.
HICON DialogIcon(int index);
