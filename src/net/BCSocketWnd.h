#pragma once
// BCSocketWnd: the hidden notification window of a network thread. It keeps
// the table of its sockets by handle and turns WM_SOCKET_SELECT notices into
// calls on them; it also takes host lookups relayed with WM_COPYDATA into its
// lookup buffer and re-posts them as ordinary lookup replies.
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

// Layout of the WM_COPYDATA block description.
struct BCCopyData {
  ULONG_PTR dwData;
  DWORD cbData;
  void* lpData;
};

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
  afx_msg LRESULT OnSocketSelect(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSocketAttach(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSocketDetach(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCopyData(WPARAM wParam, LPARAM lParam);

  std::vector<std::pair<SOCKET, BCAsyncSocket*>> m_sockets;
  alignas(8) char m_lookup[MAXGETHOSTSTRUCT] = {};

  DECLARE_MESSAGE_MAP()
};
