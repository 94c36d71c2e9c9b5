#pragma once
// BCTabComboBox: a combo box that behaves in a dialog like an edit field:
// Tab and Shift+Tab go on to the next control, Enter gives the focus to the
// dialog, Escape tells the dialog CBN_SELENDCANCEL, and Up or Down opens the
// list first. Its text is read and set as one operation.
#include "platform/afx/AfxControls.h"

class BCTabComboBox : public CComboBox {
 public:
  // The chosen entry's text, else the edit field's, cut to size bytes
  // (whole characters, terminated); answers the bytes written.
  int GetText(char* buffer, int size) const;
  // Chooses the first entry equal to the text (exact) or starting with it;
  // with none, no entry is chosen and the edit field shows the text.
  void SetText(const char* text, int exact);

  BOOL PreTranslateMessage(MSG* msg) override;

 private:
  // Whether the dialog key was taken.
  bool HandleKey(UINT vk);
};
