// The request pane base: a stored outcome comes back to the pane as its
// result code, each outcome is shown with its texts, and the pane is then
// settled towards its window. A test pane on the event text's template
// stands for the request panes that the peer applications bring.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IncomingFixture.h"
#include "messaging/BCIncomingPane.h"
#include "resources/ids.h"

namespace {

using incomingtest::IncomingFixture;

int g_disabled = 0;

class TestRequestPane : public BCRequestPane {
 public:
  explicit TestRequestPane(CWnd* parent) : BCRequestPane(nullptr, IDD_EVENT_TEXT_PANE, 0, parent) {}
  void DisableAnswerButtons() override { ++g_disabled; }
  void Replay(int state) { PostRequestState(state); }

 protected:
  void OnLoadEvent(BCEventRecord*) override {}
};

// The window the pane reports to.
class Host : public CWnd {
 public:
  int settled = 0;
  afx_msg LRESULT OnSettled(WPARAM, LPARAM) {
    ++settled;
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Host, CWnd)
  ON_MESSAGE(WM_REQUEST_DONE, OnSettled)
END_MESSAGE_MAP()

class RequestPane : public IncomingFixture {};

TEST_F(RequestPane, StoredOutcomesComeBackAsTheirCodesAndAreShown) {
  struct Row {
    int state;
    int code;  // 0: nothing comes back
    const char* caption;
  };
  const Row rows[] = {
      {4, 134, "Request Declined"},
      {5, 104, "Disconnected"},
      {6, 105, "Requester Disconnected"},
      {7, 120, "Request Cancelled"},
      {11, 135, "Request Declined While Occupied"},
      {14, 136, "Request Declined"},
      {15, 137, "Request Declined"},
      {0, 0, nullptr},
      {1, 0, nullptr},
      {9, 0, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.state);
    EXPECT_EQ(StoredOutcomeCode(row.state), row.code);
    Host host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 300, nullptr, nullptr));
    TestRequestPane pane(&host);
    ASSERT_TRUE(pane.CreatePage(IDD_EVENT_TEXT_PANE, &host));
    g_disabled = 0;
    std::string caption = "none";
    if (row.code) AnswerBox(IDOK, &caption);
    pane.Replay(row.state);
    m_desktop.Pump();
    EXPECT_EQ(caption, row.caption ? row.caption : "none");
    EXPECT_EQ(g_disabled, row.code ? 1 : 0);
    EXPECT_EQ(host.settled, row.code ? 1 : 0);
    pane.DestroyWindow();
    host.DestroyWindow();
  }
}

TEST_F(RequestPane, AnyOtherOutcomeIsTheRequesterDisconnected) {
  UINT text = 0;
  UINT caption = 0;
  OutcomeBoxTexts(999, &text, &caption);
  EXPECT_EQ(text, 61292u);
  EXPECT_EQ(caption, 61293u);
}

}  // namespace
