#pragma once
// What the chat's links share: the session they serve, the participant at
// the other end and the chat window they report to. The window detaches a
// participant from its link before either goes, so that a link inside its
// own handler never reaches a deleted participant.
#include "platform/kernel/WinTypes.h"

class BCChatParticipant;
class BCChatSession;
class BCTcpSocket;

class BCChatLink {
 public:
  virtual ~BCChatLink() = default;

  BCChatSession* GetSession() const { return m_session; }
  BCChatParticipant* GetParticipant() const { return m_participant; }
  void SetSession(BCChatSession* session) { m_session = session; }
  void SetParticipant(BCChatParticipant* participant) { m_participant = participant; }
  HWND GetChatWindow() const { return m_chatWindow; }

 protected:
  BCChatLink(BCChatSession* session, BCChatParticipant* participant, HWND window)
      : m_session(session), m_participant(participant), m_chatWindow(window) {}
  // SendMessage to the chat window, lParam the participant.
  LRESULT Tell(WPARAM event) const;
  LRESULT Tell(WPARAM event, LPARAM argument) const;
  void Post(UINT message, WPARAM wParam, LPARAM lParam) const;

  BCChatSession* m_session;
  BCChatParticipant* m_participant;
  HWND m_chatWindow;
};

// The chat side of a socket, or null when it is none of the chat's.
BCChatLink* ChatLinkOf(BCTcpSocket* socket);
