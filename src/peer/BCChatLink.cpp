/*
 * Carries a link's events to its chat window, either sent, with the window's answer returned, or
 * posted without waiting.
 */
#include "peer/BCChatLink.h"

#include "net/BCTcpSocket.h"
#include "peer/BCChatCodes.h"
#include "platform/kernel/WinMessages.h"

LRESULT BCChatLink::Tell(WPARAM event) const { return Tell(event, reinterpret_cast<LPARAM>(m_participant)); }

LRESULT BCChatLink::Tell(WPARAM event, LPARAM argument) const {
  // A window already gone answers 0.
  return ::IsWindow(m_chatWindow) ? SendMessage(m_chatWindow, WM_CHAT_LINK_EVENT, event, argument) : 0;
}

void BCChatLink::Post(UINT message, WPARAM wParam, LPARAM lParam) const {
  ::PostMessage(m_chatWindow, message, wParam, lParam);
}

// Casts across to the link base, which needs no common ancestor.
BCChatLink* ChatLinkOf(BCTcpSocket* socket) { return dynamic_cast<BCChatLink*>(socket); }
