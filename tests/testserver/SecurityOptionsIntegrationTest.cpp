// The project's server keeping a user's security options and password as
// real client sessions change them: what others are told of him afterwards
// (the authorization byte of 140 and 280, 440 to an adder, his address in
// 110) and which password his next log-in needs.
#include "ServerSessionTest.h"

namespace {

using servertest::Body;
using servertest::Bytes;
using servertest::Client;
using servertest::FirstDword;
using servertest::PayloadReader;
using servertest::ServerSessionTest;

constexpr BYTE kAnyoneMayAdd = 1, kAuthorizationRequired = 0;

class SecurityOptionsTest : public ServerSessionTest {
 protected:
  // The options saved for the client (authorization, web-aware, address public).
  void Save(Client& c, BYTE authorization, BYTE addressPublic) {
    const std::size_t before = c.Packets(testserver::SRV_SECURITY_SAVED).size();
    c.session.SendSecurityOptions(authorization, 0, addressPublic);
    ASSERT_TRUE(WaitFor(c, testserver::SRV_SECURITY_SAVED, before + 1));
  }
  // The last byte of the newest packet of that command: the authorization.
  static BYTE LastByte(Client& c, WORD command) {
    const Bytes body = Body(c.Packets(command).back());
    return body.empty() ? 0xFF : body.back();
  }
  // The addresses of the newest on-line notice: the ip and the real ip.
  static std::pair<DWORD, DWORD> Addresses(Client& c) {
    const Bytes body = Body(c.Packets(testserver::SRV_USER_ONLINE).back());
    PayloadReader r(body);
    DWORD uin = 0, ip = 0, port = 0, realIp = 0;
    r.Dword(uin);
    r.Dword(ip);
    r.Dword(port);
    r.Dword(realIp);
    return {ip, realIp};
  }
};

TEST_F(SecurityOptionsTest, AuthorizationRequiredIsToldInSearchesAndInformationAndAnAdderIsAsked) {
  Client& owner = LoggedIn(7601);
  Client& other = LoggedIn(7602);
  const struct {
    BYTE authorization;
    std::size_t asked;  // 440s the adder has had by then
  } rows[] = {{kAuthorizationRequired, 1}, {kAnyoneMayAdd, 1}, {kAuthorizationRequired, 2}};
  for (const auto& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.authorization));
    ASSERT_NO_FATAL_FAILURE(Save(owner, row.authorization, 1));
    const std::size_t found = other.Packets(140).size(), info = other.Packets(280).size();
    other.session.SearchByUin(7601);
    other.session.RequestUserInfo(7601);
    ASSERT_TRUE(WaitFor(other, 140, found + 1));
    ASSERT_TRUE(WaitFor(other, 280, info + 1));
    EXPECT_EQ(LastByte(other, 140), row.authorization);
    EXPECT_EQ(LastByte(other, 280), row.authorization);
    other.session.AddContact(7601);
    ASSERT_TRUE(ServerBarrier(other));
    ASSERT_EQ(other.Packets(440).size(), row.asked);
    EXPECT_EQ(FirstDword(other.Packets(440).back()), 7601u);
  }
}

TEST_F(SecurityOptionsTest, AnAddressNotPublicIsWithheldFromOthersUntilItIsPublicAgain) {
  Client& owner = LoggedIn(7611);
  ASSERT_NO_FATAL_FAILURE(Save(owner, kAnyoneMayAdd, 0));
  Client& watcher = LoggedIn(7612);
  watcher.session.SendContactList(std::vector<DWORD>{7611});
  ASSERT_TRUE(WaitFor(watcher, testserver::SRV_USER_ONLINE));
  EXPECT_EQ(Addresses(watcher), std::make_pair(DWORD{0}, DWORD{0}));
  ASSERT_NO_FATAL_FAILURE(Save(owner, kAnyoneMayAdd, 1));
  Client& later = LoggedIn(7613);
  later.session.SendContactList(std::vector<DWORD>{7611});
  ASSERT_TRUE(WaitFor(later, testserver::SRV_USER_ONLINE));
  EXPECT_NE(Addresses(later).first, 0u);
  EXPECT_NE(Addresses(later).second, 0u);
}

TEST_F(SecurityOptionsTest, AChangedPasswordRefusesTheOldOneAtTheNextLogIn) {
  Client& first = LoggedIn(7621);  // adopted with the harness's "secret"
  first.session.SendNewPassword("fresh");
  ASSERT_TRUE(WaitFor(first, testserver::SRV_PASSWORD_SAVED));
  const struct {
    const char* password;
    WORD answer;
  } rows[] = {{"secret", testserver::SRV_LOGIN_REFUSED}, {"fresh", testserver::SRV_LOGIN_REPLY}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.password);
    Client& next = AddClient(7621);
    BCSessionOwnerValues values = next.session.GetOwnerValues();
    values.loginPassword = row.password;
    next.session.SetOwnerValues(values);
    ASSERT_TRUE(next.Connect(server->Port()));
    EXPECT_TRUE(next.LogIn(row.answer));
  }
}

}  // namespace
