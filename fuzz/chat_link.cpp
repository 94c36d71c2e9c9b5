// A chat link taking what a peer sends: with the set-up byte's bit 0 an
// accepted handshake reading framed hello, details and anything after them;
// without it an established link reading the character stream (bit 1: from
// a peer of version 4, else an old one whose font codes are single bytes).
#include "FuzzSockets.h"
#include "data/BCConnectionSettings.h"
#include "peer/BCChatConnection.h"
#include "peer/BCChatHandshake.h"
#include "peer/BCChatSession.h"
#include "platform/afx/AfxWnd.h"

using fuzzsupport::Bytes;

namespace {

// The chat window's part: it takes none of the participants it is offered
// (the link frees them) and frees the vote results posted to it.
class ChatWindow : public CWnd {
 public:
  ChatWindow() { CreateEx(0, nullptr, "Fuzz Chat", 0, 0, 0, 0, 0, nullptr, nullptr); }
  LRESULT OnLinkEvent(WPARAM event, LPARAM value) {
    if (event == CHAT_EVT_USER_KICKED || event == CHAT_EVT_NOT_KICKED) delete reinterpret_cast<BCChatVoteResult*>(value);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ChatWindow, CWnd)
  ON_MESSAGE(WM_CHAT_LINK_EVENT, OnLinkEvent)
END_MESSAGE_MAP()

void Frame(Bytes& piece) {
  Bytes framed = {static_cast<BYTE>(piece.size() & 0xFF), static_cast<BYTE>(piece.size() >> 8)};
  framed.insert(framed.end(), piece.begin(), piece.end());
  piece.swap(framed);
}

void PutString(Bytes& b, const char* s) {
  size_t n = std::strlen(s) + 1;
  b.push_back(static_cast<BYTE>(n));
  b.push_back(0);
  b.insert(b.end(), s, s + n);
}

void Put32(Bytes& b, DWORD v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<BYTE>(v >> (8 * i)));
}

void WriteSeeds(const std::string& folder) {
  Bytes hello;
  Put32(hello, 100);
  Put32(hello, 0xFFFFFFFC);
  Put32(hello, 6000);
  PutString(hello, "Joe");
  hello.push_back(0x10);
  hello.push_back(0xE1);
  Put32(hello, 0xFFFFFF);
  Put32(hello, 0);
  hello.push_back(0);
  Bytes details = {4, 0, 0, 0};
  Put32(details, 4321);
  Put32(details, 0x0100007F);
  Put32(details, 0x0100007F);
  details.push_back(4);
  details.push_back(0x40);
  details.push_back(0x9C);
  Put32(details, 12);
  Put32(details, 1);
  PutString(details, "Arial");
  details.push_back(0);
  details.push_back(0);
  Bytes accepted = {1};
  fuzzsupport::AppendPiece(accepted, hello);
  fuzzsupport::AppendPiece(accepted, details);
  fuzzsupport::WriteSeed(folder, "hello-and-details", accepted);
  Bytes stream = {2};
  fuzzsupport::AppendPiece(stream, {'h', 'i', 8, 13, 0, 0xFF, 0, 0, 0, 16, 6, 0, 'A', 'r', 'i', 'a', 'l', 0, 0, 0, 17, 1,
                                    0, 0, 0, 18, 14, 0, 0, 0, 3, 4, 7, 10, 12, 2, 1, 2, 3, 4, 9, 1, 2, 3, 4, 1, 1, 14,
                                    1, 1, 15, 1, 2, 3, 4, 1, 1, 11, 'x'});
  fuzzsupport::WriteSeed(folder, "every-code", stream);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::SeedsIfAsked(WriteSeeds);
  if (LoadSocketLibrary("WSock32.dll") != 1) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ChatWindow* window = new ChatWindow;
  fuzzsupport::Input in(data, size);
  const BYTE setup = in.Byte();
  BCConnectionSettings settings;
  settings.m_address.m_number = 5000;
  settings.m_address.m_port = 4000;
  BCChatSession session(nullptr, &settings, "");
  if (setup & 1) {
    auto* peer = new BCPeerAddress;
    fuzzsupport::OnTheWire<BCChatHandshake> link(&settings, peer, WM_SOCKET_NOTIFY, window->GetSafeHwnd());
    BCChatParticipant* p = link.AcceptParticipant(&session);
    fuzzsupport::Feed(link, in, Frame);
    p->AttachLink(nullptr);
    link.SetParticipant(nullptr);
    link.TakePeer();
    delete p;
  } else {
    auto* address = new BCPeerAddress;
    address->m_number = 6000;
    address->m_protocolVersion = setup & 2 ? 4 : 1;
    auto* p = new BCChatParticipant(address, &session);
    {
      fuzzsupport::OnTheWire<BCChatConnection> link(&session, p, WM_SOCKET_NOTIFY, window->GetSafeHwnd(), &settings);
      p->AttachLink(&link);
      fuzzsupport::Feed(link, in);
      p->AttachLink(nullptr);
      link.SetParticipant(nullptr);
      link.TakePeer();
    }
    delete p;
  }
  fuzzsupport::PumpMessages();
  return 0;
}
