// The local user's session: what typing and pasting keep and send, the
// auto colours, font steps, title, override, freezing, the ZEL Chat
// settings and the log and save files.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ChatRecorders.h"
#include "ChatWindowFixture.h"
#include "data/BCRegKey.h"
#include "peer/BCChatConnection.h"

using namespace chattest;

namespace {

constexpr uint32_t kJoiner = 6000;

// A file that cannot be opened gives an empty string, so the caller's text checks fail instead of
// this throwing.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A session with one member on a real link, whose bytes a raw peer reads.
class SessionWithMember : public ChatWindowFixture {
 protected:
  // Takes the raw peer through the whole joining exchange, waiting for the host's answer before
  // sending the details. What the host sent meanwhile is discarded at the end, so that Sent() in a
  // test starts with that test's own bytes.
  void SetUp() override {
    ChatWindowFixture::SetUp();
    int port = Host();
    m_member = PeerEnd(peertest::RawSocket::Connect(port));
    m_member.Socket().SendFrame(peertest::HelloFrame(kJoiner, 4, 4321));
    m_member.Socket().SendFrame(Hello(kJoiner, "Joe", 4321));
    AwaitFrame(m_member);
    m_member.Socket().SendFrame(Details(4321));
    Await([&] { return Session() && Session()->Members().size() == 1; });
    m_desktop.Pump();
    m_member.Fill();
    m_member.TakeAll();
  }
  Bytes Sent(size_t n) { return AwaitBytes(m_member, n); }
  BCChatSession* S() { return Session(); }

  PeerEnd m_member;
};

TEST_F(SessionWithMember, TypingKeepsTheOwnLineAndSendsEachKey) {
  struct Row {
    const char* name;
    std::vector<std::pair<BYTE, int>> keys;
    std::string line;
    Bytes sent;
    int lines;
  };
  // The key after tab and after escape is needed: a byte wrongly sent for either would arrive
  // ahead of it and spoil the comparison. The escape literal is split because "\x1be" would be
  // read as one longer hex escape.
  std::vector<Row> rows{
      {"text repeated", {{'a', 3}}, "aaa", {'a', 'a', 'a'}, 0},
      {"backspace drops the last byte", {{'a', 1}, {'b', 1}, {8, 1}}, "a", {'a', 'b', 8}, 0},
      {"enter ends the line", {{'h', 1}, {13, 1}, {'x', 1}}, "x", {'h', 13, 'x'}, 1},
      {"tab sends nothing", {{9, 1}, {'t', 1}}, "t", {'t'}, 0},
      {"escape is kept but not sent", {{27, 1}, {'e', 1}}, "\x1b" "e", {'e'}, 0},
      {"high bytes are text", {{0xC3, 1}, {0xA9, 1}}, "\xC3\xA9", {0xC3, 0xA9}, 0},
  };
  for (const Row& row : rows) {
    // The rows share one session, so each starts with an empty line and counts transcript lines
    // from where the row before it left off.
    S()->ClearBuffer(1);
    int before = S()->Transcript().Count();
    for (auto [key, count] : row.keys) S()->TypeKey(key, count);
    EXPECT_EQ(S()->CurrentText(), row.line) << row.name;
    EXPECT_EQ(S()->Transcript().Count() - before, row.lines) << row.name;
    EXPECT_EQ(Sent(row.sent.size()), row.sent) << row.name;
  }
}

TEST_F(SessionWithMember, PastingSendsLinesAndStopsAtAThousandBytes) {
  S()->PasteText("one\r\ntwo\r\nthree");
  // Each CR LF pair goes out as a single 13, which turns the 15 pasted bytes into 13.
  EXPECT_EQ(Sent(13), (Bytes{'o', 'n', 'e', 13, 't', 'w', 'o', 13, 't', 'h', 'r', 'e', 'e'}));
  ASSERT_EQ(S()->Transcript().Count(), 2);
  EXPECT_EQ(S()->Transcript().At(1).text, "two");
  EXPECT_EQ(S()->CurrentText(), "three");

  S()->ClearBuffer(1);
  // The euro sign takes bytes 999 to 1001 and would cross the limit of 1000. The paste stops at
  // 998 rather than send part of a character, and "tail" is dropped with it.
  std::string longLine(998, 'x');
  longLine += "\xE2\x82\xAC" "tail";  // a character that would cross the thousandth byte
  S()->PasteText(longLine.c_str());
  Bytes sent = Sent(998);
  EXPECT_EQ(sent.size(), 998u) << "the paste ends before the cut character";
  EXPECT_EQ(S()->CurrentText().size(), 998u);
}

TEST_F(SessionWithMember, StyleChangesGoToTheMembersAndTheToolbar) {
  struct Toolbar : BCChatStyleListener {
    std::vector<std::string> seen;
    void ShowFontHeight(int p) override { seen.push_back("height " + std::to_string(p)); }
    void ShowEffects(DWORD e) override { seen.push_back("effects " + std::to_string(e)); }
    void ShowOverrideFormat(int on) override { seen.push_back("override " + std::to_string(on)); }
    void ShowFont(const char* f, BYTE, BYTE) override { seen.push_back(std::string("font ") + f); }
  } toolbar;
  S()->SetToolbar(&toolbar);
  S()->SetBold(1);
  EXPECT_EQ(Sent(5), (Bytes{17, 1, 0, 0, 0}));
  S()->SetFont("Courier", 0, 49, 1);
  EXPECT_EQ(Sent(13), (Bytes{16, 8, 0, 'C', 'o', 'u', 'r', 'i', 'e', 'r', 0, 0, 49}));
  S()->SetFontHeight(12, 1);  // unchanged: only the toolbar hears of it
  S()->SetTextColour(0x0000FF);
  // These five bytes directly follow the font command, which shows that the unchanged height sent
  // nothing.
  EXPECT_EQ(Sent(5), (Bytes{0, 0xFF, 0, 0, 0}));
  EXPECT_EQ(toolbar.seen, (std::vector<std::string>{"effects 1", "font Courier", "height 12"}));
  // The toolbar is local to the test and the session outlives it, so the pointer is taken back.
  S()->SetToolbar(nullptr);
}

TEST_F(SessionWithMember, FontSizeStepsFollowTheSizeTable) {
  struct Row {
    int from, direction, to;
  };
  // A size missing from the table moves to its neighbour in the given direction: 13 goes up to 14
  // or down to 12. The ends hold at 8 and 72, and 100 steps down to 72.
  for (Row r : {Row{12, 1, 14}, Row{13, 1, 14}, Row{13, -1, 12}, Row{72, 1, 72}, Row{8, -1, 8}, Row{100, -1, 72}}) {
    S()->SetFontHeight(r.from, 0);
    S()->StepFontSize(r.direction);
    EXPECT_EQ(S()->OwnStyle().height, r.to) << r.from << " by " << r.direction;
  }
}

TEST_F(SessionWithMember, AMemberWithFocusOffIsAwayAndTheTitleDoublesAnAmpersand) {
  BCChatParticipant* joe = S()->Members().front();
  joe->SetName("&Joe");
  S()->UpdateTitle();
  EXPECT_EQ(S()->GetTitle(), "Own, &&Joe");
  m_member.Socket().SendBytes({4});
  Await([&] { return joe->m_focus == 0; });
  EXPECT_TRUE(joe->ShowsNameBar());
}

TEST_F(SessionWithMember, AutoColoursTakeTheLastLeastUsedContrastingEntry) {
  // On the black back colour, the entries with a part above 100 contrast.
  std::vector<int> contrasting;
  // Gathers the indices in ascending order, so the last one is the pick expected while all are
  // used equally often.
  for (int i = 0; i < CHAT_AUTO_COLOURS; ++i) {
    COLORREF c = S()->AutoColour(i);
    if ((c & 0xFF) > 100 || ((c >> 8) & 0xFF) > 100 || ((c >> 16) & 0xFF) > 100) contrasting.push_back(i);
  }
  ASSERT_GE(contrasting.size(), 2u);
  EXPECT_EQ(S()->PickAutoColour(), contrasting.back());
  EXPECT_EQ(S()->PickAutoColour(), contrasting[contrasting.size() - 2]);
  // With every one in use once, the last least-used is the last again.
  for (size_t i = 2; i < contrasting.size(); ++i) S()->PickAutoColour();
  EXPECT_EQ(S()->PickAutoColour(), contrasting.back());
  // At this point the last entry has been picked twice and the others once, so giving the first
  // one back makes it the least used. The second release has no pick of this test left to undo,
  // and must not stop the entry from being chosen.
  S()->ReleaseAutoColour(contrasting.front());
  S()->ReleaseAutoColour(contrasting.front());
  EXPECT_EQ(S()->PickAutoColour(), contrasting.front());
}

TEST_F(SessionWithMember, APeerFontChangeUnderOverrideWaitsUntilItEnds) {
  RecordingPane pane;
  BCChatParticipant* joe = S()->Members().front();
  BCChatPaneLink* old = joe->GetPane();
  joe->SetPane(&pane, 0);
  S()->SetOverrideFormat(1);
  // Clears what setting the pane and the override wrote, so that anything logged from here on
  // comes from the peer's change.
  pane.log.clear();
  m_member.Socket().SendBytes({18, 30, 0, 0, 0});
  Await([&] { return joe->OwnStyle().height == 30; });
  EXPECT_TRUE(pane.log.empty()) << "the pane keeps the own format";
  S()->SetOverrideFormat(0);
  ASSERT_FALSE(pane.log.empty());
  EXPECT_NE(pane.log.front().find("/30/"), std::string::npos) << pane.log.front();
  // The recording pane is local and the member outlives it, so the former pane has to go back
  // before the test returns.
  joe->SetPane(old, 0);
}

TEST_F(SessionWithMember, AFrozenPaneShowsItsLinesWhenReleased) {
  RecordingPane pane;
  BCChatParticipant* joe = S()->Members().front();
  BCChatPaneLink* old = joe->GetPane();
  joe->SetPane(&pane, 0);
  // While frozen, the member still collects the text, as CurrentText() shows, but the pane gets
  // none of it. The release then has to show the finished line and the unfinished "b" together.
  joe->SetFrozen(1, 0);
  m_member.Socket().SendBytes({'a', 13, 'b'});
  Await([&] { return joe->CurrentText() == "b"; });
  EXPECT_EQ(pane.text, "");
  joe->SetFrozen(0, 1);
  EXPECT_EQ(pane.text, "a\nb");
  joe->SetPane(old, 0);
}

TEST_F(SessionWithMember, TheLogAndTheSaveFileHaveTheirTexts) {
  std::string log = m_home.Path() + "/chat.log";
  ASSERT_EQ(S()->WriteLog(1, log.c_str()), 1);
  m_member.Socket().SendBytes({'h', 'i', 13});
  Await([&] { return S()->Transcript().Count() == 1; });
  // Ends the log before the file is read, because the closing "Ended on" text is written only
  // then.
  S()->WriteLog(0, nullptr);
  std::string text = ReadFile(log);
  // rfind with position 0 can match only at the start, so this asks whether the file begins with
  // the heading.
  EXPECT_EQ(text.rfind("--------------------------------------\n         ZEL Chat Log File\n Started on ", 0), 0u);
  EXPECT_NE(text.find("<Joe> hi\n"), std::string::npos);
  EXPECT_NE(text.find("          ZEL Chat Log file     \n Ended on "), std::string::npos);
  std::string save = m_home.Path() + "/chat.txt";
  EXPECT_TRUE(S()->SaveBuffer(save.c_str()));
  std::string saved = ReadFile(save);
  EXPECT_NE(saved.find("       ZEL Chat Save file     \n Started on "), std::string::npos);
  EXPECT_NE(saved.find("<Joe> hi\n--------------------------------------\n"), std::string::npos);
  EXPECT_FALSE(S()->SaveBuffer((m_home.Path() + "/no/such/folder/x.txt").c_str()));
  EXPECT_EQ(S()->WriteLog(1, (m_home.Path() + "/no/such/folder/x.log").c_str()), 0);
  EXPECT_FALSE(S()->IsLogging());
}

TEST_F(ChatWindowFixture, SettingsKeepTheirDefaultsAndComeBackAsSaved) {
  BCConnectionSettings settings;
  settings.m_address.m_number = kOwnUin;
  const char* key = "Software\\Kestrovan\\ZEL\\Owners\\5000\\";
  {
    // The block ends this session, and so saves its settings, before the registry is edited below.
    // Saved later, they could overwrite the edited values.
    BCChatSession fresh(nullptr, &settings, key);
    fresh.LoadSettings();
    EXPECT_EQ(fresh.GetLayoutState(), CHAT_LAYOUT_IRC);
    EXPECT_EQ(fresh.OwnStyle().colour, 0xFFFFFFu);
    EXPECT_EQ(fresh.GetBackColour(), 0u);
    EXPECT_STREQ(fresh.OwnStyle().face, "Arial");
    EXPECT_EQ(fresh.OwnStyle().height, 12);
    EXPECT_EQ(fresh.Settings().styleCounter, 30u);
    EXPECT_EQ(fresh.Settings().logFile, "ZELChatLog.txt");
    fresh.Settings().state = CHAT_LAYOUT_SPLIT;
    fresh.SetFontHeight(20, 0);
  }  // saved when it goes
  // 250 is out of range for the list width and is expected back as 100.
  RegWriteDwordAt(HKEY_CURRENT_USER, key, "ZEL Chat", "IRCListWidth", 250);
  RegWriteStringAt(HKEY_CURRENT_USER, key, "ZEL Chat", "Send Focus", "No");
  RegWriteDwordAt(HKEY_CURRENT_USER, key, "ZEL Chat", "Enable Sounds", 1);  // wrong type: default stays
  BCChatSession again(nullptr, &settings, key);
  again.LoadSettings();
  EXPECT_EQ(again.GetLayoutState(), CHAT_LAYOUT_SPLIT);
  EXPECT_EQ(again.OwnStyle().height, 20);
  EXPECT_EQ(again.Settings().ircListWidth, 100u);
  EXPECT_EQ(again.Settings().sendFocus, 0);
  EXPECT_EQ(again.Settings().enableSounds, 1);
}

}  // namespace
