#pragma once
// Sockets of the program whose socket layer is the fuzz input: each receive
// takes what the fake peer has sent so far (a would-block when nothing is
// left), every send is taken whole, and the handle is one the layer never
// gave out, so the layer calls that remain fail harmlessly.
#include <algorithm>
#include <cstring>
#include <functional>

#include "FuzzSupport.h"
#include "net/BCSocketApi.h"
#include "platform/kernel/WinMessages.h"

namespace fuzzsupport {

constexpr SOCKET kFakeHandle = 0x7FFFFFF0;

template <class Socket>
class OnTheWire : public Socket {
 public:
  template <class... Args>
  explicit OnTheWire(Args&&... args) : Socket(std::forward<Args>(args)...) {
    this->m_hSocket = kFakeHandle;
  }
  ~OnTheWire() override { this->m_hSocket = INVALID_SOCKET; }

  int Receive(void* buffer, int length, int) override {
    const std::size_t left = m_waiting.size() - m_at;
    if (left == 0) {
      g_SocketApi.WSASetLastError(WSAEWOULDBLOCK);
      return SOCKET_ERROR;
    }
    const std::size_t n = std::min<std::size_t>(left, static_cast<std::size_t>(std::max(length, 0)));
    std::memcpy(buffer, m_waiting.data() + m_at, n);
    m_at += n;
    return static_cast<int>(n);
  }
  int Send(const void*, int length, int) override { return length; }
  void Close() override { this->m_hSocket = INVALID_SOCKET; }

  // The peer sends these bytes; the receive notice follows.
  void Arrive(const Bytes& bytes) {
    m_waiting.insert(m_waiting.end(), bytes.begin(), bytes.end());
    this->OnReceive(0);
  }

 private:
  Bytes m_waiting;
  std::size_t m_at = 0;
};

// Each piece of the input arrives in turn; an empty one is the peer closing.
template <class Socket>
void Feed(OnTheWire<Socket>& socket, Input& in, const std::function<void(Bytes&)>& shape = {}) {
  for (int i = 0; i < 32 && in.Left() > 0; ++i) {
    Bytes piece = in.Piece();
    if (piece.empty()) {
      socket.OnClose(0);
      return;
    }
    if (shape) shape(piece);
    socket.Arrive(piece);
  }
}

inline void PumpMessages() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

}  // namespace fuzzsupport
