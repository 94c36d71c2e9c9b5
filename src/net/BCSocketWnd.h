#pragma once
// BCSocketWnd: the hidden notification window of a network thread. It keeps
// the table of its sockets by handle and turns WM_SOCKET_SELECT notices into
// calls on them. It owns the one host lookup that writes into its lookup
// buffer, and takes the reply to that lookup also relayed with WM_COPYDATA,
// re-posting it as the ordinary lookup reply. A relay is taken only from this
// process and only with the pending lookup's message number: anything else
// (another process, a message of the socket table) is dropped.
#include <utility>
#include <vector>

#include "net/BCAsyncSocket.h"
#include "platform/afx/AfxWnd.h"

// The block of a relayed lookup: wParam, lParam, then the reply's bytes.
#pragma pack(push, 1)
struct BCRelayedLookup {
  WORD wParam;
  DWORD lParam;
  char data[MAXGETHOSTSTRUCT];
};
#pragma pack(pop)

class BCSocketWnd : public CWnd {
 public:
  BCSocketWnd();
  ~BCSocketWnd() override;

  // Makes the hidden window on the calling thread.
  BOOL CreateHidden(LPCSTR title);

  BCAsyncSocket* FindSocket(SOCKET handle) const;
  int SocketCount() const { return static_cast<int>(m_sockets.size()); }
  const char* LookupBuffer() const { return m_lookup; }

 protected:
  // One lookup at a time writes into m_lookup; its reply comes as message.
  // An earlier one is cancelled first, so that its reply cannot overwrite the
  // newer one's.
  bool StartLookup(UINT message, const char* host);
  void CancelLookup();
  // True once for the reply of the pending lookup (wParam is its handle).
  bool IsOutstanding(WPARAM handle);

  afx_msg LRESULT OnSocketSelect(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSocketAttach(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSocketDetach(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCopyData(WPARAM wParam, LPARAM lParam);

  std::vector<std::pair<SOCKET, BCAsyncSocket*>> m_sockets;
  alignas(8) char m_lookup[MAXGETHOSTSTRUCT] = {};
  HANDLE m_lookupHandle = nullptr;
  // The message the pending lookup replies with; 0 once a relay answered it.
  UINT m_lookupMessage = 0;

  DECLARE_MESSAGE_MAP()
};
