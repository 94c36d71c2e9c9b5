// The requests to the session window left queued when its thread ends: each
// frees the packet it owns, once, and never one its sender keeps.
#include "net/BCSessionCodes.h"

#include <gtest/gtest.h>

#include <iterator>

#include "platform/afx/AfxWnd.h"
#include "platform/kernel/WinMessages.h"
#include "support/CountedPacket.h"

TEST(SessionRequests, DrainedUnreadTheyFreeExactlyThePacketsTheyOwn) {
  CWnd session;
  ASSERT_TRUE(session.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  // The sender's own template: freeing it is a sanitizer error.
  BCPacket kept(CMD_KEEPALIVE, 0);
  const WPARAM owning[] = {SESSION_REQ_SEND,     SESSION_REQ_LOGIN,          SESSION_REQ_CONNECT,
                           SESSION_REQ_RECEIVED, SESSION_REQ_RECEIVED_ACKED, SESSION_REQ_RECEIVED_ACKED_NOMATCH};
  for (WPARAM code : owning)
    ASSERT_TRUE(PostMessage(session.m_hWnd, WM_SESSION_REQUEST, code, reinterpret_cast<LPARAM>(new CountedPacket)));
  for (WPARAM code : {SESSION_REQ_KEEPALIVE, SESSION_REQ_PERIODIC})
    ASSERT_TRUE(PostMessage(session.m_hWnd, WM_SESSION_REQUEST, code, reinterpret_cast<LPARAM>(&kept)));
  for (WPARAM code : {SESSION_REQ_SET_UIN, SESSION_REQ_DISCONNECT, SESSION_REQ_START, SESSION_REQ_QUIT})
    ASSERT_TRUE(PostMessage(session.m_hWnd, WM_SESSION_REQUEST, code, 0x4D2));
  CountedPacket::freed = 0;
  DiscardSessionRequests();
  EXPECT_EQ(CountedPacket::freed, static_cast<int>(std::size(owning)));
  MSG msg;
  EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_SESSION_REQUEST, WM_SESSION_REQUEST, PM_NOREMOVE));
  session.DestroyWindow();
}
