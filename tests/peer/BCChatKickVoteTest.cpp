// The kick vote on the virtual clock with two raw members: the request,
// the votes, the result on the wire in its order, the forced decision at
// 60 seconds, and a question this window is asked.
#include <gtest/gtest.h>

#include "ChatWindowFixture.h"
#include "peer/BCChatKickDialog.h"
#include "resources/ids.h"

using namespace chattest;
using peertest::RawSocket;

namespace {

constexpr uint32_t kAnn = 7001;
constexpr uint32_t kBob = 7002;

Bytes Code(uint8_t code, uint32_t uin) {
  Bytes b{code};
  peertest::Put32(b, uin);
  return b;
}

Bytes Result(uint8_t code, uint32_t uin, uint8_t f, uint8_t a) {
  Bytes b = Code(code, uin);
  b.push_back(f);
  b.push_back(a);
  return b;
}

class KickVote : public ChatWindowFixture {
 protected:
  // Ann joins completely before Bob starts, because the loop waits for the member count to grow.
  // The tests rely on that order: m_peers[0] is Ann and m_peers[1] is Bob.
  void SetUp() override {
    ChatWindowFixture::SetUp();
    int port = Host();
    Session()->Settings().styleReminder = 1;
    for (auto [uin, name] : {std::pair{kAnn, "Ann"}, std::pair{kBob, "Bob"}}) {
      auto end = std::make_unique<PeerEnd>(RawSocket::Connect(port));
      end->Socket().SendFrame(peertest::HelloFrame(uin, 4, 4000));
      end->Socket().SendFrame(Hello(uin, name, static_cast<int>(uin)));
      AwaitFrame(*end);
      end->Socket().SendFrame(Details(static_cast<int>(uin)));
      size_t want = m_peers.size() + 1;
      Await([&] { return Session()->Members().size() == want; });
      m_peers.push_back(std::move(end));
    }
    m_desktop.Pump();
    // Throws away what the joining sent, so that the bytes a test awaits later begin with the
    // vote.
    for (auto& p : m_peers) {
      p->Fill();
      p->TakeAll();
    }
  }
  // Every notice the window or the kick dialog opens is answered OK.
  void AnswerNotices() {
    // The handler registers itself again each time it runs, so a following notice is answered too.
    // OK is posted, not sent, and so is handled from the dialog's message loop.
    m_desktop.OnModal(IDD_CHAT_NOTICE, [this](HWND dialog) {
      ++m_notices;
      PostMessage(dialog, WM_COMMAND, IDOK, 0);
      AnswerNotices();
    });
  }
  BCChatKickDialog* OpenKick() {
    Window()->OpenKickDialog();
    return Window()->GetKickDialog();
  }

  std::vector<std::unique_ptr<PeerEnd>> m_peers;
  int m_notices = 0;
};

TEST_F(KickVote, WithTwoMembersOneVoteForRemovesTheTarget) {
  AnswerNotices();
  BCChatKickDialog* kick = OpenKick();
  ASSERT_TRUE(kick);
  kick->Start(kBob);
  EXPECT_EQ(AwaitBytes(*m_peers[0], 5), Code(2, kBob)) << "the request to everyone but the target";
  // Only Ann's answer is outstanding, as the target is not asked.
  EXPECT_EQ(kick->Left(), 1);
  m_peers[0]->Socket().SendBytes(Code(5, kBob));
  Await([&] { return Window()->GetKickDialog() == nullptr; }, "the vote's end");
  // The asker's vote and Ann's make 2 for. The 1 against stands although nobody sent code 6; the
  // next test shows the same 1.
  EXPECT_EQ(AwaitBytes(*m_peers[0], 7), Result(9, kBob, 2, 1));
  EXPECT_EQ(AwaitBytes(*m_peers[1], 3), (Bytes{14, 2, 1}));
  ASSERT_EQ(Session()->Members().size(), 1u);
  EXPECT_EQ(Session()->Members().front()->GetUin(), kAnn);
  EXPECT_TRUE(Session()->Pending().empty()) << "his link ended once code 14 was out";
  EXPECT_EQ(m_notices, 2) << "the confirmation and the result";
}

TEST_F(KickVote, NobodyVotingKeepsTheUserAtTheSixtySecondTimer) {
  AnswerNotices();
  BCChatKickDialog* kick = OpenKick();
  kick->Start(kBob);
  AwaitBytes(*m_peers[0], 5);
  m_peers[1]->Socket().SendBytes(Code(5, kBob));  // the target's vote counts for nothing
  m_peers[0]->Socket().SendBytes(Code(5, 1234));  // nor one about somebody else
  // 59 seconds pass without a decision, and the further 1.5 seconds cross the 60-second mark. The
  // count is then 1 to 1, which is not enough to remove Bob, so code 15 goes out instead of 9.
  m_desktop.Advance(59000);
  EXPECT_FALSE(kick->Decided());
  EXPECT_EQ(kick->For(), 1);
  m_desktop.Advance(1500);
  Await([&] { return Window()->GetKickDialog() == nullptr; });
  EXPECT_EQ(AwaitBytes(*m_peers[0], 7), Result(15, kBob, 1, 1));
  EXPECT_EQ(Session()->Members().size(), 2u);
}

TEST_F(KickVote, AQuestionAboutANonMemberIsAnsweredNoAtOnce) {
  // No notice handler is registered in this test: the answer, code 6, has to come without asking
  // the user.
  m_peers[0]->Socket().SendBytes(Code(2, 9999));
  EXPECT_EQ(AwaitBytes(*m_peers[0], 5), Code(6, 9999));
  m_peers[0]->Socket().SendBytes(Code(2, kOwnUin));
  EXPECT_EQ(AwaitBytes(*m_peers[0], 5), Code(6, kOwnUin)) << "a request naming this member itself";
}

TEST_F(KickVote, AResultNobodyAskedForChangesNothing) {
  m_peers[0]->Socket().SendBytes(Result(9, kBob, 5, 0));
  // The 'x' is a marker. The stream is read in order, so once it shows as Ann's text the result
  // before it has been read, and the member count can be checked.
  m_peers[0]->Socket().SendBytes({'x'});
  Await([&] { return Session()->Members().front()->CurrentText() == "x"; });
  EXPECT_EQ(Session()->Members().size(), 2u);
}

TEST_F(KickVote, AQuestionAskedIsAnsweredAndItsResultActedOn) {
  AnswerNotices();  // "Remove user Bob ?" answered yes, then the result notice
  m_peers[0]->Socket().SendBytes(Code(2, kBob));
  EXPECT_EQ(AwaitBytes(*m_peers[0], 5), Code(5, kBob));
  m_peers[0]->Socket().SendBytes(Result(9, kBob, 2, 1));
  EXPECT_EQ(AwaitBytes(*m_peers[1], 1), (Bytes{12})) << "the removed one is told to wait";
  Await([&] { return Session()->Members().size() == 1; });
}

}  // namespace
