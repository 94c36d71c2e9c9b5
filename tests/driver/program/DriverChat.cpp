/*
 * Runs the chat commands: RunChatCommand picks a handler by name, and the handler parses its
 * arguments, calls the chat functions and returns one answer line, after any detail lines it wrote
 * through Out. The reply to a chat request arrives later, as a window message to ChatRequester,
 * which joins the chat and reports with lines of its own. Ports are typed and printed in host
 * order but sessions are matched in network order, so HostOrder and NetworkOrder must be applied
 * where the two meet.
 */
#include "DriverChat.h"

#include <cstdlib>
#include <memory>
#include <sstream>

#include "DriverLines.h"
#include "DriverWindows.h"
#include "core/BCIncomingEvents.h"
#include "core/BCRequests.h"
#include "data/BCConnectionSettings.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCUtil.h"
#include "net/BCSocketApi.h"
#include "peer/BCChatRegistry.h"
#include "peer/BCChatSession.h"
#include "peer/BCChatWindow.h"
#include "platform/afx/AfxWnd.h"
#include "core/seams/BCMainWindowSeam.h"

namespace driver {

namespace {

int HostOrder(int networkPort) { return g_SocketApi.ntohs(static_cast<USHORT>(networkPort)); }
int NetworkOrder(int hostPort) { return g_SocketApi.htons(static_cast<USHORT>(hostPort)); }

// Converts the typed port rather than each session's, since ChatSessionPort gives network order;
// null when no open session has that port.
BCChatSession* SessionOnPort(int hostPort) {
  for (BCChatSession* s : ChatSessions())
    if (ChatSessionPort(s) == NetworkOrder(hostPort)) return s;
  return nullptr;
}

// True only when the whole text was consumed as decimal, so an empty text or "12x" fails. *value
// is written even on failure, so check the result before using it.
bool ParseNumber(const std::string& text, unsigned long* value) {
  char* end = nullptr;
  *value = std::strtoul(text.c_str(), &end, 10);
  return !text.empty() && end && !*end;
}

// Joins as the request window does when its chat request was accepted
// with a port: "chat-answer UIN STATUS PORT", then "chat-joined PORT" or
// "chat-join-failed CODE".
class ChatRequester : public CWnd {
 public:
  static ChatRequester& Get() {
    // The window is made on first use and then kept, because a reply can arrive long after the
    // command that asked for it has returned.
    static ChatRequester* requester = [] {
      auto* r = new ChatRequester;
      r->CreateEx(0, nullptr, "zel-driver chat requester", 0, 0, 0, 0, 0, nullptr, nullptr);
      return r;
    }();
    return *requester;
  }

 protected:
  LRESULT OnReply(WPARAM, LPARAM lParam) {
    // The message hands over the event, so it is owned here and freed on every return, including
    // when it is not a chat reply.
    std::unique_ptr<BCEventRecord> reply(reinterpret_cast<BCEventRecord*>(lParam));
    auto* chat = dynamic_cast<BCChatRequestEvent*>(reply.get());
    if (!chat) return 0;
    Out("chat-answer " + std::to_string(chat->m_number) + " " + std::to_string(chat->m_result) + " " +
        std::to_string(chat->m_reply2));
    BCContact* contact = FindContact(chat->m_number);
    // Joining needs an accepted result, a nonzero port in m_reply2 and a sender who is still
    // listed; otherwise the chat-answer line is all that is reported.
    if (chat->m_result != static_cast<int>(PEER_STATUS_ACCEPTED) || !chat->m_reply2 || !contact) return 0;
    int own = OpenJoinChatWindow(contact, chat->m_port, chat->m_reply2);
    Out(own > 0 ? "chat-joined " + std::to_string(HostOrder(own)) : "chat-join-failed " + std::to_string(own));
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ChatRequester, CWnd)
  ON_MESSAGE(WM_PEER_REPLY, OnReply)
END_MESSAGE_MAP()

// chat-request UIN [PORT] TEXT
std::string Request(const std::string& rest) {
  std::istringstream in(rest);
  std::string uinText, word;
  in >> uinText;
  unsigned long uin = 0, port = 0;
  if (!ParseNumber(uinText, &uin)) return "error chat-request needs a number";
  std::string text;
  std::getline(in >> std::ws, text);
  std::istringstream second(text);
  second >> word;
  // A first word that is wholly a number is the port, and the text is read again from the word
  // after it: "1002 4000 hi there" gives port 4000 and text "hi there".
  if (ParseNumber(word, &port)) std::getline(second >> std::ws, text);
  BCContact* contact = FindContact(static_cast<DWORD>(uin));
  if (!contact) return "error not a listed contact";
  // Without a port the room name is empty; with one, a null name means that no chat is open there
  // and the request is refused.
  const char* room = port ? FindChatNameByPort(NetworkOrder(static_cast<int>(port))) : "";
  if (port && !room) return "error no chat on that port";
  WORD id = SendChatRequest(contact, text.c_str(), port ? NetworkOrder(static_cast<int>(port)) : 0, room, 0,
                            &ChatRequester::Get());
  return "ok " + std::to_string(id);
}

std::string Host() {
  int port = OpenHostChatWindow(nullptr, nullptr, nullptr, 0);
  return port > 0 ? "ok " + std::to_string(HostOrder(port)) : "error " + std::to_string(port);
}

// chat-join IP PORT UIN
std::string Join(const std::string& rest) {
  std::istringstream in(rest);
  std::string ip, portText, uinText;
  in >> ip >> portText >> uinText;
  unsigned long port = 0, uin = 0;
  if (!ParseNumber(portText, &port) || !ParseNumber(uinText, &uin) || port == 0 || port > 0xFFFF)
    return "error chat-join needs an address, a port and a number";
  BCContact* contact = FindContact(static_cast<DWORD>(uin));
  BCPeerAddress address;
  // The contact's own details go in first, so that the typed number, address and port override
  // them. A number that is not listed still works, with only the typed values set over the
  // defaults.
  if (contact) contact->FillPeerAddress(&address);
  address.m_number = static_cast<DWORD>(uin);
  address.m_ip = address.m_realIp = g_SocketApi.inet_addr(ip.c_str());
  // The peer's port stays in host order as typed; only the port that comes back from the join is
  // converted.
  address.m_port = address.m_connectPort = static_cast<int>(port);
  auto* settings = new BCConnectionSettings;
  settings->m_address.m_connection = 4;
  if (g_CurrentOwner) g_CurrentOwner->FillConnectionSettings(settings);
  int own = chat::JoinChatSession(mainwnd::GetRelayWindow(), settings, &address, static_cast<int>(port), g_OwnerKeyPath);
  // A result of 1 is a success without a port to convert, so it is answered as 0; other positive
  // results are network-order ports, and zero or less is an error code.
  return own > 0 ? "ok " + std::to_string(own == 1 ? 0 : HostOrder(own)) : "error " + std::to_string(own);
}

std::string StateName(int state) {
  switch (state) {
    case CHAT_PS_NEW: return "new";
    case CHAT_PS_CONNECTING: return "connecting";
    case CHAT_PS_FAILED: return "failed";
    case CHAT_PS_CONNECTED: return "connected";
    default: return "aside";
  }
}

// chat? PORT
std::string Read(const std::string& rest) {
  unsigned long port = 0;
  if (!ParseNumber(rest, &port)) return "error chat? needs a port";
  BCChatSession* s = SessionOnPort(static_cast<int>(port));
  if (!s) return "error no chat on that port";
  for (BCChatParticipant* p : s->Members())
    Out("chat-member " + std::to_string(p->GetUin()) + " " + Escape(p->GetName()));
  for (BCChatParticipant* p : s->Pending())
    Out("chat-pending " + std::to_string(p->GetUin()) + " " + StateName(p->m_linkState));
  // A transcript line may have no name; it is then written as an empty field, so the text still
  // follows the separating space.
  for (const BCChatLine& line : s->Transcript().Lines())
    Out("chat-line " + Escape(line.name ? line.name->c_str() : "") + " " + Escape(line.text.c_str()));
  return "ok " + HandleText(s->GetWindow()) + " " + std::to_string(s->Members().size()) + " " +
         std::to_string(s->Pending().size()) + " " + std::to_string(s->Transcript().Count()) + " " +
         Escape(s->GetTitle().c_str());
}

std::string Ports() {
  for (BCChatSession* s : ChatSessions())
    Out("chat-room " + std::to_string(HostOrder(ChatSessionPort(s))) + " " + HandleText(s->GetWindow()) + " " +
        Escape(ChatSessionName(s)));
  return "ok " + std::to_string(ChatSessions().size());
}

std::string Options(const std::string& rest) {
  char* end = nullptr;
  unsigned long flags = std::strtoul(rest.c_str(), &end, 16);
  // The whole argument must be hexadecimal: "1f" sets 31, while "1g" stops at the g and is
  // refused. The flags replace the old value instead of being merged into it.
  if (rest.empty() || (end && *end) || !g_CurrentOwner) return "error chat-options needs hexadecimal flags";
  g_CurrentOwner->m_chatOptions = static_cast<int>(flags);
  return "ok";
}

}  // namespace

bool RunChatCommand(const std::string& command, const std::string& rest, std::string* answer) {
  if (command == "chat-request") {
    *answer = Request(rest);
  } else if (command == "chat-host") {
    *answer = Host();
  } else if (command == "chat-join") {
    *answer = Join(rest);
  } else if (command == "chat?") {
    *answer = Read(rest);
  } else if (command == "chats?") {
    *answer = Ports();
  } else if (command == "chat-options") {
    *answer = Options(rest);
  } else {
    // *answer is left untouched here, so the caller can offer the command to another handler.
    return false;
  }
  return true;
}

}  // namespace driver
