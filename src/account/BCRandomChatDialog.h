#pragma once
// The random chat partner window: asks the server for a random on-line
// user of one of the interest groups, then asks him directly for his
// random-chat name and description, shows them and offers a message, a
// chat request or a URL to him. The user found is a temporary record that
// the window owns until a window opened with him needs it; then the
// program's temporary records keep him.
#include <string>

#include "platform/afx/AfxControls.h"
#include "ui/BCDialog.h"

class BCRandomChatDialog : public BCDialog {
 public:
  static constexpr UINT_PTR kTimer = 100;
  static constexpr UINT kTimerPeriod = 2000;
  // The ticks: the server must have named a user by the third, the user
  // must have answered by the thirtieth.
  static constexpr int kServerTick = 3;
  static constexpr int kLastTick = 30;

  explicit BCRandomChatDialog(CWnd* parent = nullptr);
  ~BCRandomChatDialog() override;

  BOOL OnInitDialog() override;

  BCContact* m_foundUser = nullptr;
  int m_userFound = 0;
  int m_ownOrListed = 0;
  int m_infoReceived = 0;
  int m_tick = 1;
  int m_groupNumber = 0;
  std::string m_name;
  std::string m_info;
  std::string m_shownName;
  std::string m_shownInfo;
  CComboBox m_groups;

 protected:
  void OnOK() override {}
  afx_msg void OnFind();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg LRESULT OnFound(WPARAM result, LPARAM packet);
  afx_msg LRESULT OnUserInfo(WPARAM, LPARAM event);
  afx_msg LRESULT OnGroupChanged(WPARAM add, LPARAM group);
  afx_msg void OnSendMessage();
  afx_msg void OnSendChat();
  afx_msg void OnSendUrl();
  afx_msg void OnSettings();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void Finish();
  void SetStatus(UINT textId);
  void EnableActions(BOOL enable);
  void Animate(bool on);
  void SetShown(const std::string& name, const std::string& info);
  // The found user handed to the program's temporary records, so that a
  // window opened with him outlives this one; null when there is none.
  BCContact* ShareFoundUser();
  void DropFoundUser();
};
