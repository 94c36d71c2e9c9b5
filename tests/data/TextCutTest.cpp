// Every function that writes a text into a caller's buffer stays inside the
// size it is given and never ends inside a UTF-8 sequence.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/BCContact.h"
#include "data/BCEventRecord.h"
#include "data/BCUtil.h"

namespace {

// Two bytes each, so a cut after an odd number of bytes splits one.
const std::string kE = "\xC3\xA9";
// Yields 2n bytes for n characters, so Es(10) is 20 bytes long.
std::string Es(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += kE;
  return out;
}
// The byte between the fields of a record's text. UTF-8 never uses 0xFE, so it cannot be mistaken
// for part of a character, and Cut may end right before or after it.
const std::string S = "\xFE";

using Writer = std::function<void(char* out, int size)>;

struct CutCase {
  const char* name;
  Writer write;
};

// The longest prefix of whole that fits size bytes with its terminator and
// ends on a character boundary.
std::string Cut(const std::string& whole, int size) {
  // One byte is kept for the terminator, so size must be at least 1. For Es(10) and size 8, n
  // starts at 7, where whole[7] is a second byte, and steps back to 6; for size 9 it starts at 8,
  // a first byte, and stays. When everything fits, n equals whole.size() and nothing is stepped
  // back.
  std::size_t n = std::min(whole.size(), static_cast<std::size_t>(size - 1));
  while (n > 0 && n < whole.size() && (static_cast<unsigned char>(whole[n]) & 0xC0) == 0x80) --n;
  return whole.substr(0, n);
}

class TextCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(TextCut, StaysInsideTheBufferAndCutsBetweenCharacters) {
  const CutCase& c = GetParam();
  // The writer's own output in a roomy buffer is the reference, so this test judges only the
  // cutting, not whether the text itself is right.
  std::vector<char> whole(4096, '\0');
  c.write(whole.data(), static_cast<int>(whole.size()));
  const std::string text = whole.data();
  ASSERT_GT(text.size(), 8u) << "the case must not fit the small buffer";
  // These leave 7 and 8 bytes for text. In a run of two-byte characters one of the two limits
  // falls inside a character, whatever the length of the text before the run.
  for (int size : {8, 9}) {
    constexpr int kGuard = 32;
    // The bytes behind size are filled with a known mark; even a lone terminator written at
    // block[size] changes one and fails the last check.
    std::vector<char> block(static_cast<std::size_t>(size + kGuard), '#');
    c.write(block.data(), size);
    EXPECT_EQ(std::string(block.data()), Cut(text, size)) << size;
    EXPECT_EQ(std::string(block.data() + size, kGuard), std::string(kGuard, '#')) << "wrote past " << size;
  }
}

// The fields are the nick, three empty ones, "1" and an 80-byte message. The caller owns the
// record.
BCEventRecord* MessageFrom(const std::string& nick) {
  return new BCEventRecord(EVT_MESSAGE, 99, (nick + S + S + S + S + "1" + S + Es(40)).c_str());
}

// The last argument turns each case's name into part of the test's name, so names must be unique
// and hold only letters and digits. Writers run three times per case and build their input anew
// each time.
INSTANTIATE_TEST_SUITE_P(
    Writers, TextCut,
    ::testing::Values(
        CutCase{"CopyTextCut", [](char* o, int n) { CopyTextCut(o, n, Es(10).c_str()); }},
        CutCase{"FormatTextCut", [](char* o, int n) { FormatTextCut(o, n, "%s-%d", Es(10).c_str(), 7); }},
        CutCase{"ReplaceFirstFound", [](char* o, int n) { ReplaceFirst((Es(3) + "%n").c_str(), "%n", Es(5).c_str(), o, n); }},
        CutCase{"ReplaceFirstAppended", [](char* o, int n) { ReplaceFirst(Es(5).c_str(), "%n", Es(5).c_str(), o, n); }},
        CutCase{"SanitizeFileName", [](char* o, int n) { SanitizeFileName((Es(3) + "/" + Es(5)).c_str(), o, n); }},
        CutCase{"StripDashes", [](char* o, int n) { StripDashes((Es(3) + "-" + Es(5)).c_str(), o, n); }},
        CutCase{"CopyUntil", [](char* o, int n) { CopyUntil((Es(8) + S + "x").c_str(), o, '\xFE', n); }},
        CutCase{"TextAfter", [](char* o, int n) { TextAfter(("key=" + Es(8)).c_str(), "=", o, n); }},
        CutCase{"ClipboardFormatName", [](char* o, int n) { GetClipboardFormatText(o, n, 3); }},
        CutCase{"IpAddress", [](char* o, int n) { FormatIpAddress(0xFFFEFDFC, o, n); }},
        CutCase{"ByteSize", [](char* o, int n) { FormatByteSize(1023, o, n); }},
        CutCase{"BasicInfo",
                [](char* o, int n) {
                  BCContact c(KIND_LISTED_OFFLINE);
                  c.SetNick(Es(6).c_str());
                  c.SetEmail(Es(6).c_str());
                  c.FormatBasicInfo(o, static_cast<std::size_t>(n));
                }},
        CutCase{"SenderName",
                [](char* o, int n) {
                  std::unique_ptr<BCEventRecord> e(MessageFrom(Es(8)));
                  e->GetSenderName(o, n);
                }},
        CutCase{"HistoryText",
                [](char* o, int n) {
                  std::unique_ptr<BCEventRecord> e(MessageFrom(Es(8)));
                  e->GetHistoryText(o, n);
                }},
        CutCase{"Summary",
                [](char* o, int n) {
                  std::unique_ptr<BCEventRecord> e(MessageFrom(Es(8)));
                  e->GetSummary(o, n);
                }}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

// The overload without a buffer has no size to cut to: four texts of 511 bytes and four separators
// make 2048 bytes before the authorization number is added, and all of it must come back.
TEST(TextCut, BasicInfoOfLongStoredTextsIsWhole) {
  BCContact c(KIND_LISTED_OFFLINE);
  const std::string nick(511, 'n'), first(511, 'f'), last(511, 'l'), email(511, 'e');
  c.SetNick(nick.c_str());
  c.SetFirstName(first.c_str());
  c.SetLastName(last.c_str());
  c.SetEmail(email.c_str());
  EXPECT_EQ(c.FormatBasicInfo(), nick + S + first + S + last + S + email + S + std::to_string(c.m_authorization));
}

}  // namespace
