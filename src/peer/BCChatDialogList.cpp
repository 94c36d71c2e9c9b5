/*
 * Tracks open dialogs under ordered pairs of keys, and finds, raises or closes them by those keys.
 * The list never deletes a dialog. Closing only posts WM_CLOSE_WINDOW, so an entry stays until
 * Remove takes it out, and its pointer must stay valid until then.
 */
#include "peer/BCChatDialogList.h"

#include <algorithm>

#include "peer/BCChatCodes.h"
#include "platform/afx/AfxWnd.h"

void BCChatDialogList::Add(CWnd* dialog, DWORD first, DWORD second) { m_entries.push_back({first, second, dialog}); }

int BCChatDialogList::Remove(CWnd* dialog) {
  auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.dialog == dialog; });
  if (it == m_entries.end()) return -1;
  m_entries.erase(it);
  return 0;
}

bool BCChatDialogList::Has(DWORD first, DWORD second) const {
  return std::any_of(m_entries.begin(), m_entries.end(),
                     [&](const Entry& e) { return e.first == first && e.second == second; });
}

// Raises the first match. The pair is ordered: (5, 9) does not find a dialog added as (9, 5).
bool BCChatDialogList::Activate(DWORD first, DWORD second) const {
  for (const Entry& e : m_entries) {
    if (e.first != first || e.second != second) continue;
    if (e.dialog->IsIconic()) e.dialog->ShowWindow(SW_RESTORE);
    e.dialog->SetActiveWindow();
    e.dialog->BringWindowToTop();
    return true;
  }
  return false;
}

// The dialogs end themselves on WM_CLOSE_WINDOW; their callers take them
// out of the list when their modal loop returns.
void BCChatDialogList::CloseFor(DWORD first, DWORD second) {
  for (const Entry& e : m_entries)
    if (e.first == first && e.second == second) e.dialog->PostMessage(WM_CLOSE_WINDOW);
}

// Either key may match: for user 7, both (7, 3) and (3, 7) are closed, where CloseFor needs the
// exact pair.
void BCChatDialogList::CloseAllOf(DWORD uin) {
  for (const Entry& e : m_entries)
    if (e.first == uin || e.second == uin) e.dialog->PostMessage(WM_CLOSE_WINDOW);
}

void BCChatDialogList::CloseAll() {
  for (const Entry& e : m_entries) e.dialog->PostMessage(WM_CLOSE_WINDOW);
}
