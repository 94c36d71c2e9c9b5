/*
 * The window procedure keeps the four kinds of chat message in one process-wide list and passes
 * everything else to DefWindowProc. Creating a ChatMessageWindow empties that list, so what an
 * earlier window noted must be read before the next is made. The destructor pumps first, so
 * messages still queued are noted and their vote results freed.
 */
#include "ChatRecorders.h"

#include "platform/kernel/WinMessages.h"

namespace chattest {

namespace {

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  bool chat = message == WM_CHAT_LINK_EVENT || message == WM_CHAT_KICK_VOTE_FOR ||
              message == WM_CHAT_KICK_VOTE_AGAINST || message == WM_CHAT_KICK_VOTE_REQUEST;
  if (!chat) return DefWindowProc(hwnd, message, wParam, lParam);
  ChatMessage seen{message, wParam, lParam, {}};
  bool result = message == WM_CHAT_LINK_EVENT && (wParam == CHAT_EVT_USER_KICKED || wParam == CHAT_EVT_NOT_KICKED);
  if (result) {
    // These two events hand over a heap object: it is copied, then freed, so the recorded lParam
    // must not be followed afterwards.
    auto* r = reinterpret_cast<BCChatVoteResult*>(lParam);
    seen.result = *r;
    delete r;
  }
  ChatMessageWindow::Seen().push_back(seen);
  // A new participant is not taken: the link frees it.
  return 0;
}

}  // namespace

ChatMessageWindow::ChatMessageWindow() {
  WNDCLASS wc{};
  wc.lpfnWndProc = &Proc;
  wc.lpszClassName = "ChatMessageWindow";
  RegisterClass(&wc);
  m_hwnd = CreateWindowEx(0, "ChatMessageWindow", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  Seen().clear();
}

ChatMessageWindow::~ChatMessageWindow() {
  Pump();
  DestroyWindow(m_hwnd);
}

void ChatMessageWindow::Pump() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

std::vector<ChatMessage>& ChatMessageWindow::Seen() {
  static std::vector<ChatMessage> seen;
  return seen;
}

}  // namespace chattest
