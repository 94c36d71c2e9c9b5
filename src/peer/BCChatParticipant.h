#pragma once
// BCChatParticipant: one other member of a chat, as this client sees him:
// his address, his text format, the line he is typing, the link that
// carries his stream and the pane that shows him. The session (the local
// user) derives from it and overrides the operations to send what the
// local user does.
#include <memory>
#include <string>
#include <vector>

#include "peer/BCChatCodes.h"
#include "peer/BCChatStyle.h"

struct BCPeerAddress;
class BCChatPaneLink;
class BCChatSession;
class BCTcpSocket;

// A peer's current line is ended as a line when it grows this long.
constexpr int CHAT_LONGEST_LINE = 64 * 1024;

class BCChatParticipant {
 public:
  // Takes the address record; copies the session's style.
  BCChatParticipant(BCPeerAddress* address, BCChatSession* session);
  BCChatParticipant(const BCChatParticipant&) = delete;
  BCChatParticipant& operator=(const BCChatParticipant&) = delete;

  // The virtual operations in their slot order.
  virtual bool ShowsNameBar() const;
  virtual COLORREF GetTextColour() const;
  virtual COLORREF GetBackColour() const;
  virtual BCChatStyle GetStyle() const;
  virtual void ApplyStyleToView(int override);
  virtual void SetTextColour(COLORREF colour);
  virtual void SetFontHeight(int points, int notify);
  virtual void SetEffects(DWORD effects, int notify);
  virtual void SetFont(const char* face, BYTE charset, BYTE pitch, int notify);
  virtual void SetBackColour(COLORREF colour);
  virtual void Beep();
  virtual void SetFocusOff();
  virtual void SetFocusOn();
  virtual void PutChar(BYTE byte, int count);
  virtual void PutText(const char* text);
  virtual void ClearBuffer(int all);
  virtual void FocusInput();
  // Deletes the link (giving back the address first) and the address.
  virtual ~BCChatParticipant();

  void Backspace();
  void NewLine();
  void FlushLine();
  void DropLastChar();
  void SetPane(BCChatPaneLink* pane, int apply);
  void SetColourIndex(int index);
  void SetFrozen(int on, int replay);

  // The link: the participant's handshake or connection, or none. TakeLink
  // detaches it both ways and gives it to the caller with its address given
  // back, so that it can be deleted later.
  BCTcpSocket* GetLink() const { return m_link; }
  void AttachLink(BCTcpSocket* link);
  BCTcpSocket* TakeLink();

  BCPeerAddress* GetAddress() const { return m_address; }
  DWORD GetUin() const;
  const char* GetName() const;
  void SetName(const char* name);
  const BCChatStyle& OwnStyle() const { return m_style; }
  BCChatSession* GetSession() const { return m_session; }
  BCChatPaneLink* GetPane() const { return m_pane; }
  const std::vector<BYTE>& CurrentLine() const { return m_line; }
  // The current line as a text (a copy).
  std::string CurrentText() const;
  bool IsFrozen() const { return m_freezeMark >= 0; }
  int GetFreezeMark() const { return m_freezeMark; }
  void ResetFreezeMark() { m_freezeMark = -1; }

  int m_focus = 1;
  int m_linkState = CHAT_PS_NEW;
  int m_chatLevel = 0;
  int m_colourIndex = -1;

 protected:
  // The session itself: no session to copy from yet.
  explicit BCChatParticipant(BCPeerAddress* address);
  bool Overridden() const;
  bool AutoColoured() const;
  void AddToLine(BYTE byte);
  void WakeSession(int force) const;

  BCChatStyle m_style;
  BCPeerAddress* m_address;
  BCTcpSocket* m_link = nullptr;
  BCChatPaneLink* m_pane = nullptr;
  BCChatSession* m_session;
  std::vector<BYTE> m_line;
  COLORREF m_backColour = 0;
  int m_freezeMark = -1;
};
