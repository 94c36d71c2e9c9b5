#pragma once
// BCChatDialogList: the notices and questions open over a chat window, each
// under two keys: (requester, target) for a kick question, (sender, target)
// for a kick result, (0, 0) for the window's own notices.
#include <vector>

#include "platform/kernel/WinTypes.h"

class CWnd;

class BCChatDialogList {
 public:
  void Add(CWnd* dialog, DWORD first, DWORD second);
  // 0, or -1 when it was not there.
  int Remove(CWnd* dialog);
  bool Activate(DWORD first, DWORD second) const;
  void CloseFor(DWORD first, DWORD second);
  void CloseAllOf(DWORD uin);
  void CloseAll();
  int Count() const { return static_cast<int>(m_entries.size()); }
  bool Has(DWORD first, DWORD second) const;

 private:
  struct Entry {
    DWORD first;
    DWORD second;
    CWnd* dialog;
  };
  std::vector<Entry> m_entries;
};
