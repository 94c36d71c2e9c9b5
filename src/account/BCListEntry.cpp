#include "account/BCListEntry.h"

#include "account/BCServerDialog.h"
#include "account/BCSubDialogHost.h"

INT_PTR RunListEntry(BCSubDialogHost& host, UINT captionId, UINT promptId, UINT fieldLabelId, std::string* text) {
  // The server dialog's form for one text of a list: no port.
  BCServerDialog entry(captionId, promptId, text->c_str(), fieldLabelId, &host);
  const INT_PTR answer = host.RunSubDialog(entry);
  if (answer != IDOK) return answer;
  entry.m_text.TrimLeft(' ');
  *text = static_cast<const char*>(entry.m_text);
  return answer;
}
