/*
 * Declares the local user's session together with its settings record, its colour slots and the
 * interface through which it informs the toolbar. The window, toolbar and output pane are plugged
 * in as plain pointers, which must stay valid for as long as they are set. A participant is either
 * pending or a member, and only members are sent what the user does. Style and text should be
 * changed through the operations, since these also inform the members and the panes.
 */
#pragma once
// BCChatSession: the local user of one chat window, itself a participant
// whose operations record what the user does, show it and send it to every
// member. It owns the member and pending lists, the "ZEL Chat" settings,
// the auto colours, the transcript with its log, and the own-room identity.
#include <cstdio>
#include <string>
#include <vector>

#include "peer/BCChatParticipant.h"
#include "peer/BCChatTranscript.h"

struct BCConnectionSettings;
class BCChatConnection;

// Layout states ("State").
constexpr DWORD CHAT_LAYOUT_IRC = 0x10000;
constexpr DWORD CHAT_LAYOUT_VERTICAL = 257;
constexpr DWORD CHAT_LAYOUT_HORIZONTAL = 17;
constexpr DWORD CHAT_LAYOUT_SPLIT = 4097;
// Also fixes the length of the palette table and the stored values "AutoColor 0" to "AutoColor
// 15".
constexpr int CHAT_AUTO_COLOURS = 16;
// Bytes of UTF-8 in one pasted line, not characters.
constexpr int CHAT_PASTE_LIMIT = 1000;
constexpr int CHAT_TITLE_LIMIT = 70;
constexpr int CHAT_FILE_NAME_LIMIT = 255;
// The length of kChatFontSizes; change the two together.
constexpr int CHAT_SIZES = 16;
extern const int kChatFontSizes[CHAT_SIZES];

// What the session tells the toolbar when the own style changes.
class BCChatStyleListener {
 public:
  virtual ~BCChatStyleListener() = default;
  // Height, effects and font are reported only when the setter's notify is not 0, so a toolbar
  // that made the change itself can avoid the echo. The override switch is reported each time.
  virtual void ShowFontHeight(int points) = 0;
  virtual void ShowEffects(DWORD effects) = 0;
  virtual void ShowOverrideFormat(int on) = 0;
  virtual void ShowFont(const char* face, BYTE charset, BYTE pitch) = 0;
};

// The initial values apply until LoadSettings finds stored ones. The switches hold 0 or 1.
struct BCChatSettings {
  DWORD state = CHAT_LAYOUT_IRC;
  int sendFocus = 1;
  int enableSounds = 1;
  int nameBars = 1;
  int alwaysOnTop = 0;
  int autoColour = 0;
  int overrideFormat = 0;
  int showToolbar = 1;
  int styleReminder = 0;
  int chatStyle = 1;
  DWORD styleCounter = 30;
  // LoadSettings allows at most 100 here.
  DWORD ircListWidth = 10;
  // Relative names like these two are placed in the owner's data folder when the file is opened.
  std::string logFile = "ZELChatLog.txt";
  std::string saveFile = "ZELChatSave.txt";
};

struct BCAutoColour {
  COLORREF colour;
  // How many picks of this colour have not been given back; PickAutoColour prefers the lowest
  // count.
  int uses;
};

class BCChatSession : public BCChatParticipant {
 public:
  // The settings stay the window's; the key path is copied.
  BCChatSession(HWND window, BCConnectionSettings* settings, const char* ownerKeyPath);
  ~BCChatSession() override;

  bool ShowsNameBar() const override;
  COLORREF GetTextColour() const override;
  COLORREF GetBackColour() const override;
  BCChatStyle GetStyle() const override;
  void ApplyStyleToView(int override) override;
  void SetTextColour(COLORREF colour) override;
  void SetFontHeight(int points, int notify) override;
  void SetEffects(DWORD effects, int notify) override;
  void SetFont(const char* face, BYTE charset, BYTE pitch, int notify) override;
  void SetBackColour(COLORREF colour) override;
  void Beep() override;
  void SetFocusOff() override;
  void SetFocusOn() override;
  virtual void SetOverrideFormat(int on);
  virtual void TypeKey(BYTE key, int count);
  virtual void PasteText(const char* text);
  void ClearBuffer(int all) override;
  void FocusInput() override;

  // Every byte of a typed character, as its UTF-8 bytes.
  void TypeText(const char* utf8);

  bool HasParticipant(DWORD uin) const;
  bool IsKnownParticipant(const BCChatParticipant* p) const;
  static bool SameParticipant(const BCChatParticipant* a, const BCChatParticipant* b);
  // Looks at the members only, so a session with nothing but pending participants still counts as
  // empty, while HasParticipant searches both lists.
  bool HasNoParticipants() const { return m_members.empty(); }
  BCChatParticipant* FindMember(DWORD uin) const;

  void SetBold(int on);
  void SetItalic(int on);
  void SetUnderline(int on);
  bool IsBold() const { return m_style.effects & CHAT_EFFECT_BOLD; }
  bool IsItalic() const { return m_style.effects & CHAT_EFFECT_ITALIC; }
  bool IsUnderline() const { return m_style.effects & CHAT_EFFECT_UNDERLINE; }
  void StepFontSize(int direction);

  void SendKickRequest(DWORD uin);
  void SendKicked(DWORD uin, int votesFor, int votesAgainst);
  void SendNotKicked(DWORD uin, int votesFor, int votesAgainst);
  void SendLeaveToAll();
  void SendFocusOffTo(BCChatParticipant* member);
  void SendVote(DWORD requester, DWORD target, bool yes);
  void SendWaitTo(BCChatParticipant* member);

  void LoadSettings();
  void SaveSettings();
  void SaveChatStyle();
  void SaveChatStyleCounter();
  void ResetChatStyleCounter();
  void SetChatStyleReminder(int on);

  // 1 when logging started (start) or stopped.
  int WriteLog(int start, const char* fileName);
  bool IsLogging() const { return m_log != nullptr; }
  // Writes the save file; false when it could not be created.
  bool SaveBuffer(const char* fileName);

  void AddTranscriptLine(BCChatParticipant* participant, const std::vector<BYTE>& line);
  void UpdateTitle();
  const std::string& GetTitle() const { return m_title; }
  void WakeUp(int force);
  void SetLayoutState(DWORD state);
  DWORD GetLayoutState() const { return m_settings.state; }
  // Compares the whole value, so a state with further bits beside CHAT_LAYOUT_IRC is not the IRC
  // layout.
  bool InIrcLayout() const { return m_settings.state == CHAT_LAYOUT_IRC; }
  void SetOutputPane(BCChatPaneLink* pane) { m_outputPane = pane; }
  BCChatPaneLink* GetOutputPane() const { return m_outputPane; }

  int PickAutoColour();
  void ReleaseAutoColour(int index);
  void SetAutoColourActive(int on);
  bool AutoColoursActive() const { return m_autoActive; }
  COLORREF AutoColour(int index) const;
  // Unlike AutoColour, this does not check the index: it must be 0 to 15, and the -1 of a member
  // without a slot must not be passed.
  int AutoColourUses(int index) const { return m_autoColours[static_cast<size_t>(index)].uses; }

  // The participant is going: its lines keep its name.
  void ForgetParticipant(const BCChatParticipant* p) { m_transcript.Forget(p); }

  // A change made through this reference reaches neither the registry nor the members by itself.
  BCChatSettings& Settings() { return m_settings; }
  const BCChatSettings& Settings() const { return m_settings; }
  BCChatTranscript& Transcript() { return m_transcript; }
  // The session's destructor deletes whatever is still in the two lists, so code that takes a
  // participant out also takes over deleting him.
  std::vector<BCChatParticipant*>& Members() { return m_members; }
  std::vector<BCChatParticipant*>& Pending() { return m_pending; }
  const std::vector<BCChatParticipant*>& Members() const { return m_members; }
  const std::vector<BCChatParticipant*>& Pending() const { return m_pending; }
  BCConnectionSettings* GetConnectionSettings() const { return m_connection; }
  HWND GetWindow() const { return m_window; }
  // With null set, UpdateTitle and WakeUp leave the window alone, and CloseAllChatSessions passes
  // the session over.
  void SetWindow(HWND window) { m_window = window; }
  void SetToolbar(BCChatStyleListener* toolbar) { m_toolbar = toolbar; }
  bool IsSleeping() const { return m_sleeping; }
  void SetSleeping(bool on) { m_sleeping = on; }
  bool IsOwnRoom() const { return m_ownRoom; }
  const std::string& RoomName() const { return m_roomName; }
  void MakeOwnRoom(const char* name);
  const std::string& KeyPath() const { return m_keyPath; }

 private:
  // Defined in the .cpp, so it can only be used there.
  template <typename Send>
  void SendToMembers(Send send, DWORD except = 0) const;
  void RefreshOverride();
  void EnterLine();
  void PlayPage() const;
  void LogLine(const BCChatLine& line);
  void ReadAutoColours();

  HWND m_window;
  BCConnectionSettings* m_connection;
  BCChatStyleListener* m_toolbar = nullptr;
  // Used in addition to the user's own pane, and only in the IRC layout; may be null.
  BCChatPaneLink* m_outputPane = nullptr;
  // Null means no logging. Whatever closes the file must also set this to null, as IsLogging and
  // LogLine go by it.
  std::FILE* m_log = nullptr;
  std::string m_title;
  std::string m_keyPath;
  std::string m_roomName;
  BCChatSettings m_settings;
  BCAutoColour m_autoColours[CHAT_AUTO_COLOURS] = {};
  BCChatTranscript m_transcript;
  std::vector<BCChatParticipant*> m_members;
  std::vector<BCChatParticipant*> m_pending;
  // Set through SetSleeping and cleared by WakeUp, which does nothing while it is false.
  bool m_sleeping = false;
  bool m_autoActive = false;
  bool m_ownRoom = false;
};
