// The character stream as a peer writes it, read by the link: every
// command of the stream table, cut at every place, from new and old peers;
// and what a hostile stream does.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ChatRecorders.h"
#include "data/BCConnectionSettings.h"
#include "peer/BCChatConnection.h"
#include "peer/BCChatSession.h"

using namespace chattest;

namespace {

constexpr DWORD kOwnUin = 5000;
constexpr DWORD kPeerUin = 6000;

using Bytes = std::vector<BYTE>;

// The value follows its code low byte first: Dword(1, 0x0000FF) gives 1, 255, 0, 0, 0.
Bytes Dword(BYTE code, DWORD v) {
  return {code, static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16),
          static_cast<BYTE>(v >> 24)};
}

// The length counts the closing zero but not the charset and pitch after it: "Courier" has 7
// letters, so the length is 8 and the whole command 13 bytes.
Bytes Face(const std::string& face, BYTE charset, BYTE pitch) {
  WORD length = static_cast<WORD>(face.size() + 1);
  Bytes b{CHAT_CODE_FONT_FACE, static_cast<BYTE>(length), static_cast<BYTE>(length >> 8)};
  b.insert(b.end(), face.begin(), face.end());
  b.push_back(0);
  b.push_back(charset);
  b.push_back(pitch);
  return b;
}

Bytes Vote(BYTE code, DWORD uin, BYTE f, BYTE a) {
  Bytes b = Dword(code, uin);
  b.push_back(f);
  b.push_back(a);
  return b;
}

// Counts the beeps, which leave no trace in the pane's log or among the window's messages.
class BeepingParticipant : public BCChatParticipant {
 public:
  using BCChatParticipant::BCChatParticipant;
  void Beep() override { ++beeps; }
  int beeps = 0;
};

// One peer's link with a recording pane, fed without a socket.
struct Link {
  // The session has to exist before the participant and the connection, as both are given its
  // pointer. The version put into the address decides how the font codes are read, so one stream
  // can be tried as an old or a new peer's.
  explicit Link(WORD version, HWND window) {
    settings.m_address.m_number = kOwnUin;
    session = std::make_unique<BCChatSession>(nullptr, &settings, "");
    auto* address = new BCPeerAddress;
    address->m_number = kPeerUin;
    address->m_protocolVersion = version;
    peer = new BeepingParticipant(address, session.get());
    peer->SetPane(&pane, 0);
    connection = new BCChatConnection(session.get(), peer, WM_SOCKET_NOTIFY, window, &settings);
    peer->AttachLink(connection);
  }
  // The pane is a member of Link, so it is detached before the participant goes. The participant
  // goes here while the session still exists, since members are destroyed only after this body.
  ~Link() {
    peer->SetPane(nullptr, 0);
    delete peer;
  }
  BCConnectionSettings settings;
  std::unique_ptr<BCChatSession> session;
  BeepingParticipant* peer;
  BCChatConnection* connection;
  RecordingPane pane;
};

struct StreamCase {
  const char* name;
  Bytes bytes;
  WORD version;
  std::vector<std::string> pane;       // what the pane was asked, in order
  std::vector<UINT> messages;          // what the window got, in order
  int beeps = 0;
};

std::vector<StreamCase> Cases() {
  std::vector<StreamCase> c;
  c.push_back({"text", {'h', 'i'}, 4, {"char:104", "char:105"}, {}});
  c.push_back({"byte 19 and the high bytes are text", {19, 128, 255}, 4, {"char:19", "char:128", "char:255"}, {}});
  c.push_back({"text colour", Dword(0, 0x112233), 4, {"colour:1122867"}, {}});
  c.push_back({"back colour", Dword(1, 0x0000FF), 4, {"back:255"}, {}});
  c.push_back({"focus off then on", {4, 3}, 4, {"focus-off", "focus-on"}, {}});
  c.push_back({"beep", {7}, 4, {}, {}, 1});
  c.push_back({"backspace after text", {'a', 8}, 4, {"char:97", "bs"}, {}});
  c.push_back({"new line takes no arguments", {'a', 13, 'b'}, 4, {"char:97", "nl", "char:98"}, {}});
  // Code 10 is consumed without a trace; the 'x' behind it proves that reading goes on.
  c.push_back({"keep-alive", {10, 'x'}, 4, {"char:120"}, {}});
  c.push_back({"font face", Face("Courier", 0, 49), 4, {"font:Courier/0/49"}, {}});
  c.push_back({"font effects", Dword(17, 5), 4, {"effects:5"}, {}});
  c.push_back({"font height", Dword(18, 14), 4, {"height:14"}, {}});
  c.push_back({"kick request", Dword(2, 7777), 4, {}, {WM_CHAT_KICK_VOTE_REQUEST}});
  c.push_back({"votes", [] { Bytes b = Dword(5, 7777); Bytes a = Dword(6, 7777); b.insert(b.end(), a.begin(), a.end()); return b; }(),
               4, {}, {WM_CHAT_KICK_VOTE_FOR, WM_CHAT_KICK_VOTE_AGAINST}});
  c.push_back({"user kicked", Vote(9, 7777, 2, 1), 4, {}, {WM_CHAT_LINK_EVENT}});
  c.push_back({"you were kicked", {14, 2, 1}, 4, {}, {WM_CHAT_LINK_EVENT}});
  c.push_back({"not kicked", Vote(15, 7777, 1, 2), 4, {}, {WM_CHAT_LINK_EVENT}});
  c.push_back({"wait", {12}, 4, {}, {WM_CHAT_LINK_EVENT}});
  c.push_back({"leave drops what follows", {'a', 11, 'b', 13}, 4, {"char:97"}, {WM_CHAT_LINK_EVENT}});
  // From version 1 these codes take no arguments, so 'a' is text. Read as version 4, code 16 would
  // take 17 and 18 as a length of 17 + 18 * 256 = 4625.
  c.push_back({"an old peer's font codes are single bytes", {16, 17, 18, 'a'}, 1, {"char:97"}, {}});
  return c;
}

std::vector<UINT> Messages() {
  std::vector<UINT> out;
  for (const ChatMessage& m : ChatMessageWindow::Seen()) out.push_back(m.message);
  return out;
}

// Feeds the bytes in pieces cut at the given places.
void FeedCut(Link& link, const Bytes& bytes, const std::vector<size_t>& cuts) {
  // The cuts must ascend and stay within the bytes. Cuts {1, 3} on five bytes feed pieces of 1, 2
  // and 2; with no cuts all goes in at once.
  size_t from = 0;
  for (size_t cut : cuts) {
    link.connection->Feed(bytes.data() + from, static_cast<int>(cut - from));
    from = cut;
  }
  link.connection->Feed(bytes.data() + from, static_cast<int>(bytes.size() - from));
}

}  // namespace

TEST(ChatStream, EveryCommandCutAtEveryPlaceRunsOnceWhole) {
  for (const StreamCase& c : Cases()) {
    // A command of five bytes runs six times: whole, cut once at each of its four inner places,
    // and byte by byte. A command of one byte has no inner place and simply runs whole twice.
    std::vector<std::vector<size_t>> cutSets{{}};
    for (size_t at = 1; at < c.bytes.size(); ++at) cutSets.push_back({at});
    std::vector<size_t> everyByte;
    for (size_t at = 1; at < c.bytes.size(); ++at) everyByte.push_back(at);
    cutSets.push_back(everyByte);
    for (const auto& cuts : cutSets) {
      ChatMessageWindow window;
      Link link(c.version, window.Handle());
      FeedCut(link, c.bytes, cuts);
      // The messages are posted, so they must be pumped before they are compared.
      window.Pump();
      EXPECT_EQ(link.pane.log, c.pane) << c.name << ", cut in " << cuts.size() + 1 << " pieces";
      EXPECT_EQ(Messages(), c.messages) << c.name;
      EXPECT_EQ(link.peer->beeps, c.beeps) << c.name;
    }
  }
}

TEST(ChatStream, ResultsCarrySenderTargetAndCounts) {
  ChatMessageWindow window;
  Link link(4, window.Handle());
  Bytes b = Vote(9, 7777, 3, 1);
  Bytes k = {14, 2, 5};
  b.insert(b.end(), k.begin(), k.end());
  link.connection->Feed(b.data(), static_cast<int>(b.size()));
  window.Pump();
  auto& seen = ChatMessageWindow::Seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].wParam, CHAT_EVT_USER_KICKED);
  EXPECT_EQ(seen[0].result.sender, kPeerUin);
  EXPECT_EQ(seen[0].result.target, 7777u);
  EXPECT_EQ(seen[0].result.votesFor, 3);
  EXPECT_EQ(seen[0].result.votesAgainst, 1);
  EXPECT_EQ(seen[1].wParam, CHAT_EVT_YOU_WERE_KICKED);
  // The result for the kicked user itself travels in lParam alone: votes for in the low word,
  // votes against in the high word.
  EXPECT_EQ(seen[1].lParam, (5 << 16) | 2);
}

TEST(ChatStream, TextAndLinesReachTheTranscriptInOrder) {
  ChatMessageWindow window;
  Link link(4, window.Handle());
  link.peer->SetName("Ann");
  // The backspace takes back the 'x', so the second line reads "two". "rest" has no 13 behind it
  // and stays the current text instead of entering the transcript.
  Bytes b{'o', 'n', 'e', 13, 't', 'x', 8, 'w', 'o', 13, 'r', 'e', 's', 't'};
  link.connection->Feed(b.data(), static_cast<int>(b.size()));
  const BCChatTranscript& t = link.session->Transcript();
  ASSERT_EQ(t.Count(), 2);
  EXPECT_EQ(t.At(0).text, "one");
  EXPECT_EQ(t.At(1).text, "two");
  EXPECT_EQ(*t.At(1).name, "Ann");
  EXPECT_EQ(link.peer->CurrentText(), "rest");
}

TEST(ChatStream, BackspaceRemovesAWholeCharacter) {
  ChatMessageWindow window;
  Link link(4, window.Handle());
  // The single 8 must remove all three bytes of the last character; removing one byte would leave
  // broken UTF-8 behind.
  Bytes b{'a', 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 8};  // "aé€", then one backspace
  link.connection->Feed(b.data(), static_cast<int>(b.size()));
  EXPECT_EQ(link.peer->CurrentText(), "a\xC3\xA9");
}

TEST(ChatStream, AHostileStreamEndsTheLinkOrIsDropped) {
  struct Hostile {
    const char* name;
    Bytes bytes;
    bool ends;
  };
  // The first row announces 65535 bytes and brings two, so the reader has to refuse on the length
  // instead of waiting for the rest. The 33-byte row is complete, 3 + 33 + 2 = 38 bytes, so it is
  // not refused for want of data.
  std::vector<Hostile> table{
      {"face length 65535", {16, 0xFF, 0xFF, 'a', 'b'}, true},
      {"face length 0", {16, 0, 0, 1, 2}, true},
      {"face of 33 bytes", [] { Bytes b{16, 33, 0}; b.resize(3 + 33 + 2, 'x'); return b; }(), true},
      {"a result nobody asked for is only posted", Vote(9, 1234, 1, 1), false},
  };
  for (const Hostile& h : table) {
    ChatMessageWindow window;
    Link link(4, window.Handle());
    link.connection->Feed(h.bytes.data(), static_cast<int>(h.bytes.size()));
    window.Pump();
    bool ended = false;
    for (const ChatMessage& m : ChatMessageWindow::Seen())
      ended |= m.message == WM_CHAT_LINK_EVENT && m.wParam == CHAT_EVT_LINK_CLOSED;
    EXPECT_EQ(ended, h.ends) << h.name;
  }
}

TEST(ChatStream, TextWithoutEndIsCutIntoLongLines) {
  ChatMessageWindow window;
  Link link(4, window.Handle());
  link.peer->SetPane(nullptr, 0);
  // One and a half times the longest line: the first full line moves to the transcript by itself,
  // and the remaining half stays as the current line.
  Bytes b(3 * CHAT_LONGEST_LINE / 2, 'z');
  link.connection->Feed(b.data(), static_cast<int>(b.size()));
  ASSERT_EQ(link.session->Transcript().Count(), 1);
  EXPECT_EQ(link.session->Transcript().At(0).text.size(), static_cast<size_t>(CHAT_LONGEST_LINE));
  EXPECT_EQ(link.peer->CurrentLine().size(), static_cast<size_t>(CHAT_LONGEST_LINE / 2));
}

TEST(ChatStream, RandomBytesNeverBreakTheReader) {
  // The fixed seed repeats the same streams on every run, so a failing round can be reproduced.
  // Nothing is compared; the test passes if the reader survives. Rounds alternate between versions
  // 4 and 1 to cover both readings of the font codes.
  std::mt19937 random(1234);
  for (int round = 0; round < 300; ++round) {
    ChatMessageWindow window;
    Link link(round % 2 ? 4 : 1, window.Handle());
    Bytes b(1 + random() % 300);
    for (BYTE& x : b) x = static_cast<BYTE>(random());
    link.connection->Feed(b.data(), static_cast<int>(b.size()));
    window.Pump();
  }
}
