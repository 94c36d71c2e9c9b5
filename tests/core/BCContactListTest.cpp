// The contact list: keeping it sorted and stored, adding with and without
// authorization (and what goes to the server), taking users off into the
// address book, deleting, the security lists and the temporary records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCOwners.h"
#include "core/CoreFixture.h"
#include "data/BCContact.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCRecordStore.h"
#include "data/BCWindowRegistry.h"
#include "net/BCSessionCodes.h"
#include "platform/afx/AfxWnd.h"

using coretest::CommandSeen;
using coretest::CoreFixture;

namespace {

// Takes the numbers in the order the list holds them, so a comparison also checks the sorting.
std::vector<DWORD> Listed() {
  std::vector<DWORD> out;
  for (int i = 0; i < g_Contacts.GetCount(); ++i) out.push_back(static_cast<BCContact*>(g_Contacts.GetAt(i))->m_number);
  return out;
}

// The codes in the order the notices were shown. The fixture collects them over the whole test, so
// an expectation covers every notice since set-up.
std::vector<int> NoticeCodes() {
  std::vector<int> out;
  for (const auto& n : CoreFixture::s_notices) out.push_back(n.code);
  return out;
}

// The event type of a 1110 or 270 command: dword UIN, word type, text.
WORD EventType(const CommandSeen& c) { return c.Word(4); }

}  // namespace

class ContactListTest : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    MakeOwner(1001);
  }
};

// 0x80000005 would be negative as a signed number and come first; compared unsigned it goes last.
TEST_F(ContactListTest, KeepsTheListSortedAsUnsignedNumbers) {
  for (DWORD uin : {30u, 10u, 20u, 0x80000005u}) InsertContact(new BCContact(2, uin, nullptr), 0, 0);
  EXPECT_EQ(Listed(), (std::vector<DWORD>{10, 20, 30, 0x80000005u}));
  // The result tells on which side of the contact the number lies: 1 when it is greater than the
  // contact's own, -1 when it is smaller.
  EXPECT_EQ(CompareContactUin(FindContact(20), 30), 1);
  EXPECT_EQ(CompareContactUin(FindContact(20), 20), 0);
  EXPECT_EQ(CompareContactUin(FindContact(20), 10), -1);
}

// Numbers are halved for in the list's order; a record whose number was
// changed in place, out of that order now, is still found by it, and a
// number no record has is found by none.
TEST_F(ContactListTest, FindsEveryListedNumberAlsoOneChangedInPlace) {
  for (DWORD uin = 10; uin <= 200; uin += 10) InsertContact(new BCContact(2, uin, nullptr), 0, 0);
  // The record stays in the fifth place, between 40 and 60, while halving for 175 leads to the gap
  // between 170 and 180. Only a look through the other records can find it there. A halving step
  // that lands on it also points the wrong way for its neighbours, so those are all looked up
  // again.
  FindListedContact(50)->SetNumber(175);
  for (DWORD uin = 10; uin <= 200; uin += 10) {
    BCContact* found = FindListedContact(uin);
    if (uin == 50) {
      EXPECT_EQ(found, nullptr);
      continue;
    }
    ASSERT_NE(found, nullptr) << uin;
    EXPECT_EQ(found->m_number, uin);
  }
  ASSERT_NE(FindListedContact(175), nullptr);
  EXPECT_EQ(FindListedContact(175)->m_number, 175u);
  EXPECT_EQ(FindListedContact(15), nullptr);
}

// Each kind goes into one store or, where the pointer is null, into none. Every store is asked
// each time, so a record saved in the wrong place fails as well as one not saved.
TEST_F(ContactListTest, SavesOnlyStoredKindsIntoTheirStores) {
  struct Case {
    int kind;
    BCRecordStore* store;
  } cases[] = {{2, &g_OwnerDatabase}, {12, &g_IgnoreStore}, {13, &g_InvisibleStore}, {14, &g_VisibleStore},
               {1, nullptr},          {7, nullptr},         {8, nullptr},           {10, nullptr}};
  DWORD uin = 3000;
  for (const Case& c : cases) {
    BCContact record(c.kind, ++uin, nullptr);
    SaveContact(&record, 0);
    for (BCRecordStore* store : {&g_OwnerDatabase, &g_IgnoreStore, &g_InvisibleStore, &g_VisibleStore})
      EXPECT_EQ(store->HasKey(static_cast<int>(uin)) != 0, store == c.store) << "kind " << c.kind;
    // The record is a local that ends with this pass of the loop. The index entries may still
    // point at it, so the pointers are cleared before it goes.
    for (BCRecordStore* store : {&g_OwnerDatabase, &g_IgnoreStore, &g_InvisibleStore, &g_VisibleStore}) {
      BCIndexEntry* e = store->FirstOfKey(static_cast<int>(uin));
      if (e) e->m_object = nullptr;
    }
  }
}

// The authorization and kind a record starts with, then the out flag and the authorization
// expected after it is added.
struct AddCase {
  const char* name;
  BYTE authorization;
  int kind;
  int out;
  BYTE after;
};

class AddWithKindTest : public ContactListTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(AddWithKindTest, OutFlagAndAuthorization) {
  const AddCase& c = GetParam();
  auto* record = new BCContact(c.kind == 0 ? 1 : c.kind, 4000, "Bob");
  record->m_authorization = c.authorization;
  InsertContact(record, 0, 1);
  // Starts at a value that is not expected in any case, so an out flag that was never written
  // shows up.
  int out = -1;
  // The checks use the returned record and not the one passed in, since the caller has to go on
  // with what the list now holds.
  BCContact* listed = AddContactToList(record, 2, &out);
  EXPECT_EQ(out, c.out);
  EXPECT_EQ(listed->m_authorization, c.after);
  EXPECT_EQ(listed->GetListKind(), 2);
  EXPECT_EQ(FindContact(4000), listed);
}

// An authorization already settled gives out 0 and stays as it is. AUTH_ALWAYS gives out 1 and
// becomes AUTH_ALWAYS_KEPT, whether the record was a temporary one or came from the address book.
INSTANTIATE_TEST_SUITE_P(Cases, AddWithKindTest,
                         ::testing::Values(AddCase{"SettledAsksNothing", AUTH_ALWAYS_KEPT, 1, 0, AUTH_ALWAYS_KEPT},
                                           AddCase{"NoAuthorizationNeeded", AUTH_ALWAYS, 1, 1, AUTH_ALWAYS_KEPT},
                                           AddCase{"FromTheAddressBook", AUTH_ALWAYS, 5, 1, AUTH_ALWAYS_KEPT}),
                         [](const auto& info) { return std::string(info.param.name); });

// Adding twice makes no second record: the same pointer comes back, and the flag is set.
TEST_F(ContactListTest, AddingAListedRecordReturnsIt) {
  BCContact* bob = AddListed(4100);
  int out = 0;
  EXPECT_EQ(AddContactToList(bob, 2, &out), bob);
  EXPECT_EQ(out, 1);
}

TEST_F(ContactListTest, AddedListedContactIsAnnouncedWhenConnected) {
  CWnd main;
  // The global points at a local window, so it is set back to null before the test ends.
  g_MainWnd = &main;
  SetConnected(true);
  AddListed(4200);
  auto added = Commands(CMD_CONTACT_ADDED);
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].Dword(0), 4200u);
  // Without a connection the contact is still added but nothing is sent, so the count stays at the
  // one command from before.
  SetConnected(false);
  AddListed(4201);
  EXPECT_EQ(Commands(CMD_CONTACT_ADDED).size(), 1u);
  g_MainWnd = nullptr;
}

// However a user comes onto the list, the server is told at once, so that
// it answers with his status while he is on-line.
struct AnnounceCase {
  const char* name;
  void (*add)(DWORD uin);
};

class AnnounceOnAddTest : public ContactListTest, public ::testing::WithParamInterface<AnnounceCase> {};

// Exactly one command is expected: none would leave the user's status unknown, and two would mean
// that two steps of the same path each announce him.
TEST_P(AnnounceOnAddTest, TheAddedUserGoesToTheServerOnceAs1340) {
  CWnd main;
  g_MainWnd = &main;
  SetConnected(true);
  const DWORD uin = 4250;
  GetParam().add(uin);
  ASSERT_NE(FindContact(uin), nullptr);
  EXPECT_EQ(FindContact(uin)->GetListKind(), KIND_LISTED_OFFLINE);
  auto added = Commands(CMD_CONTACT_ADDED);
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].Dword(0), uin);
  g_MainWnd = nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    Origins, AnnounceOnAddTest,
    ::testing::Values(AnnounceCase{"FromTheSearchWindow",
                                   [](DWORD uin) {
                                     // A search result lives outside the list, here on the stack,
                                     // so the list has to hold a record of its own. AUTH_ALWAYS
                                     // lets the adding go through without a request.
                                     BCContact found(KIND_FOUND, uin, "Gil");
                                     found.m_authorization = AUTH_ALWAYS;
                                     AddUserFromSearch(&found, nullptr, nullptr, 0);
                                   }},
                      AnnounceCase{"FromTheNoticeOfASender",
                                   [](DWORD uin) {
                                     // The sender already has a temporary record in the list,
                                     // which the adding turns into a listed one. It is on the heap
                                     // because the list takes it over.
                                     auto* sender = new BCContact(KIND_NOT_IN_LIST, uin, "Gil");
                                     sender->m_authorization = AUTH_ALWAYS;
                                     InsertContact(sender, 0, 1);
                                     AddUserToList(sender, 1);
                                   }},
                      AnnounceCase{"FromAReceivedList",
                                   [](DWORD uin) {
                                     BCContact received(KIND_NOT_IN_LIST, uin, "Gil");
                                     received.SetFirstName("Gil");
                                     received.m_authorization = AUTH_ALWAYS;
                                     AddUserFromRecord(&received);
                                   }},
                      AnnounceCase{"ByAnAuthorizationConfirmed",
                                   [](DWORD uin) {
                                     // No authorization is set here; it is the confirmation that
                                     // moves the waiting contact onto the list.
                                     auto* waiting = new BCContact(KIND_AWAITING_AUTH, uin, "Gil");
                                     InsertContact(waiting, 0, 1);
                                     ConfirmAuthorizedUser(waiting, nullptr, nullptr);
                                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContactListTest, AddingAUserWhoNeedsNoAuthorizationSendsEvent12Through270) {
  SetConnected(true);
  // Kind 5 is a record in the address book, so this user moves from there onto the list.
  auto* found = new BCContact(5, 4300, "Carl");
  found->m_authorization = AUTH_ALWAYS;
  InsertContact(found, 0, 1);
  AddUserToList(found, 1);
  EXPECT_EQ(NoticeCodes(), (std::vector<int>{NOTICE_ADDED}));
  auto events = Commands(CMD_SEND_THROUGH_SERVER);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].Dword(0), 4300u);
  EXPECT_EQ(EventType(events[0]), EVT_ADDED_YOU);
  ASSERT_NE(FindContact(4300), nullptr);
  EXPECT_EQ(FindContact(4300)->GetListKind(), 2);
}

TEST_F(ContactListTest, AuthorizationRequestGoesAs1110WithEvent6AndTheReason) {
  SetConnected(true);
  auto* found = new BCContact(5, 4400, "Dora");
  found->m_authorization = AUTH_REQUIRED;
  InsertContact(found, 0, 1);
  // This only shows the notice that asks. The request goes out when the notice is answered, which
  // the two calls below stand for.
  AddUserToList(found, 1);
  EXPECT_EQ(NoticeCodes(), (std::vector<int>{NOTICE_AUTH_REQUIRED}));
  EXPECT_EQ(AddContactWithAuthorization(found, 20, "hi"), 0) << "only answer 22 acts";
  EXPECT_EQ(AddContactWithAuthorization(found, NOTICE_ANSWER_SEND_REQUEST, "let me in"), 1);
  auto events = Commands(CMD_USER_EVENT);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(EventType(events[0]), EVT_AUTH_REQUEST);
  // The text is searched from byte 8 on, past the number in bytes 0 to 3, the type in 4 and 5 and
  // the two bytes after it.
  std::string text(events[0].data.begin() + 8, events[0].data.end());
  // The reason follows a byte 0xFE. The escape takes in every hex digit after it, so a reason
  // beginning with a digit or a letter from a to f would need the literal split in two.
  EXPECT_NE(text.find("\xFElet me in"), std::string::npos);
  EXPECT_EQ(FindContact(4400)->GetListKind(), 3);
  EXPECT_EQ(NoticeCodes().back(), NOTICE_AUTH_REQUEST_SENT);
}

// A found user who needs authorization: the reason typed into the modal
// notice 11 goes with the request, then notice 17 follows.
TEST_F(ContactListTest, AFoundUsersAuthorizationRequestCarriesTheReasonTypedIntoTheNotice) {
  SetConnected(true);
  // Starts from a copy of the installed functions and replaces one, so the other notices are still
  // recorded by the fixture.
  BCMessagingOps makers = MessagingOps();
  // Plays the user: marks the notice just recorded as modal, fills in the reason and returns the
  // answer that sends the request.
  makers.RunNoticeModal = [](CWnd*, std::string* reason) {
    s_notices.back().modal = 1;
    *reason = "it's Bea";
    return static_cast<int>(NOTICE_ANSWER_SEND_REQUEST);
  };
  InstallMessagingOps(makers);
  BCContact found(KIND_FOUND, 4450, "Dan");
  found.m_authorization = AUTH_REQUIRED;
  EXPECT_TRUE(AddUserFromSearch(&found, nullptr, nullptr, 0));
  EXPECT_EQ(NoticeCodes(), (std::vector<int>{NOTICE_AUTH_REQUIRED, NOTICE_AUTH_REQUEST_SENT}));
  auto events = Commands(CMD_USER_EVENT);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(EventType(events[0]), EVT_AUTH_REQUEST);
  const std::string text(events[0].data.begin() + 8, events[0].data.end());
  EXPECT_NE(text.find("\xFEit's Bea"), std::string::npos);
  // The found record is a local, so the one that waits for the authorization is looked up by its
  // number.
  ASSERT_NE(FindContact(4450), nullptr);
  EXPECT_EQ(FindContact(4450)->GetListKind(), KIND_AWAITING_AUTH);
}

// The record keeps the authorization its constructor gave it. As long as that is undetermined,
// neither adding nor asking can be chosen, so the details are fetched and the user is not yet on
// the list.
TEST_F(ContactListTest, UndeterminedAuthorizationFetchesTheDetailsFirst) {
  auto* found = new BCContact(5, 4500, "Eve");
  InsertContact(found, 0, 1);
  AddUserToList(found, 0);
  EXPECT_EQ(s_fetchOpened, 1);
  EXPECT_EQ(FindContact(4500), nullptr);
}

TEST_F(ContactListTest, RemovingKeepsTheUserInTheAddressBook) {
  BCContact* fay = AddListed(4600);
  fay->m_authorization = AUTH_ALWAYS;
  EXPECT_EQ(RemoveUserWithNotice(fay, nullptr, nullptr), 1);
  EXPECT_EQ(FindContact(4600), nullptr);
  // The same object changes lists and is not copied, so pointers to it stay good after a removal.
  EXPECT_EQ(FindAddressBookContact(4600), fay);
  EXPECT_EQ(fay->GetListKind(), KIND_ADDRESS_BOOK);
  EXPECT_EQ(fay->m_authorization, AUTH_ALWAYS_KEPT);
  EXPECT_EQ(NoticeCodes(), (std::vector<int>{NOTICE_ADDED_TO_ADDRESS_BOOK}));
  // A copy stands for a window that still shows the user. Removing him again returns 0 and leaves
  // the record in the book alone.
  BCContact copy(*fay);
  EXPECT_EQ(RemoveUserWithNotice(&copy, nullptr, nullptr), 0);
  EXPECT_EQ(NoticeCodes().back(), NOTICE_ALREADY_IN_ADDRESS_BOOK);
}

TEST_F(ContactListTest, DeletingForGoodRemovesTheRecordFromTheDatabase) {
  BCContact* gus = AddListed(4700);
  // Checked beforehand, so that the missing key at the end is the work of the deletion.
  ASSERT_TRUE(g_OwnerDatabase.HasKey(4700));
  DeleteContact(gus, 1, 0);
  EXPECT_EQ(FindContact(4700), nullptr);
  EXPECT_FALSE(g_OwnerDatabase.HasKey(4700));
}

TEST_F(ContactListTest, IgnoringAListedContactDeletesHimForGood) {
  BCContact* hal = AddListed(4800);
  // The record is deleted from list and database, so hal is not used after this. The second
  // attempt takes a fresh record of the same number and finds him by that.
  AddToIgnoreList(hal, nullptr, nullptr);
  EXPECT_EQ(FindContact(4800), nullptr);
  EXPECT_TRUE(IsIgnored(4800));
  EXPECT_FALSE(g_OwnerDatabase.HasKey(4800));
  BCContact again(1, 4800, nullptr);
  AddToIgnoreList(&again, nullptr, nullptr);
  EXPECT_EQ(NoticeCodes(), (std::vector<int>{NOTICE_IGNORED, NOTICE_ALREADY_IGNORED}));
}

// The security window takes the ignored user's copy over; one that cannot
// take it (here not made yet) leaves it to be freed, and the store keeps the
// record without pointing at it.
TEST_F(ContactListTest, IgnoringWhileTheSecurityWindowCannotTakeTheCopyFreesIt) {
  // Never created, only registered, so it is found as the security window but cannot handle the
  // message that offers it the copy.
  CWnd security;
  g_CurrentOwner->m_windows.Add(&security, WK_SECURITY, KEY_NONE, 0);
  BCContact user(1, 4810, nullptr);
  AddToIgnoreList(&user, nullptr, nullptr);
  EXPECT_TRUE(IsIgnored(4810));
  BCIndexEntry* entry = g_IgnoreStore.FirstOfKey(4810);
  ASSERT_NE(entry, nullptr);
  // The record is in the store although the copy is gone. A pointer left here would lead to freed
  // memory.
  EXPECT_EQ(entry->m_object, nullptr);
  g_CurrentOwner->m_windows.Unregister(&security);
}

TEST_F(ContactListTest, InvisibleListHoldsFortyUsers) {
  // Fills the list exactly, with 5000 to 5039, so that the next user is the first one too many.
  for (DWORD i = 0; i < 40; ++i) {
    BCContact user(2, 5000 + i, nullptr);
    AddToInvisibleList(&user, nullptr, nullptr);
  }
  EXPECT_EQ(g_CurrentOwner->CountInvisibleList(0), 40);
  int boxes = 0;
  BCUiDialogOps ops = UiDialogOps();
  static int* counter = &boxes;
  ops.MessageBoxById = [](int text, int caption, UINT) {
    EXPECT_EQ(text, 61302);
    EXPECT_EQ(caption, 61737);
    ++*counter;
    return static_cast<int>(IDOK);
  };
  // The former functions are kept and put back right after the one call, so the counting box does
  // not reach other tests.
  BCUiDialogOps previous = InstallUiDialogOps(ops);
  BCContact over(2, 5100, nullptr);
  AddToInvisibleList(&over, nullptr, nullptr);
  InstallUiDialogOps(previous);
  EXPECT_EQ(boxes, 1);
  // The user over the limit gets the message box and no record; the forty before him are not
  // touched.
  EXPECT_FALSE(g_InvisibleStore.HasKey(5100));
  // The removal goes by the number: this is a new record, not the one that was added.
  BCContact first(2, 5000, nullptr);
  RemoveFromInvisibleList(&first, nullptr, nullptr);
  EXPECT_FALSE(g_InvisibleStore.HasKey(5000));
  EXPECT_EQ(NoticeCodes().back(), NOTICE_INVISIBLE_REMOVED);
}

TEST_F(ContactListTest, VisibleListRefusesADoubleEntry) {
  BCContact user(2, 5200, nullptr);
  AddToVisibleList(&user, nullptr, nullptr);
  AddToVisibleList(&user, nullptr, nullptr);
  EXPECT_EQ(NoticeCodes(), (std::vector<int>{NOTICE_VISIBLE_ADDED, NOTICE_ALREADY_VISIBLE}));
}

TEST_F(ContactListTest, TemporaryRecordWithAWindowSurvivesThePurge) {
  BCChatParticipantBlock block{5300, 0x0100007F, 0, 4, 1234, 4, 0, "Ivy"};
  // Makes a temporary record from the participant's block, shown as on-line and with the block's
  // port. Asking again for the same number gives the same record and not a second one.
  BCContact* ivy = GetChatParticipantRecord(&block);
  EXPECT_EQ(ivy->GetListKind(), KIND_LISTED_ONLINE);
  EXPECT_EQ(ivy->m_port, 1234);
  EXPECT_EQ(GetChatParticipantRecord(&block), ivy);
  CWnd window;
  // A registered window keeps the record through the purge, because the window still uses it. Once
  // the registry is cleared the next purge takes the record away, and ivy must not be used after
  // that.
  ivy->m_windows.Add(&window, 1, KEY_NONE, 0);
  PurgeTemporaryContacts();
  EXPECT_EQ(FindTemporaryContact(5300), ivy);
  ivy->m_windows.Clear();
  PurgeTemporaryContacts();
  EXPECT_EQ(FindTemporaryContact(5300), nullptr);
}

TEST_F(ContactListTest, SearchResultMergedIsOnlyDeleted) {
  BCContact* kim = AddListed(5400);
  auto* result = new BCContact(KIND_FOUND, 5400, "Kim");
  CWnd window;
  result->m_windows.Add(&window, 2007, KEY_NONE, 0);
  result->m_windows.Clear();
  // The result is given up in this call, so the test does not free it. Its window was cleared
  // before, so there is nothing to pass on and kim ends with none.
  MergeContactRecords(result, kim);
  EXPECT_EQ(FindContact(5400), kim);
  EXPECT_EQ(kim->m_windows.GetCount(), 0);
}

TEST_F(ContactListTest, DirectConnectionTest) {
  BCContact user(2, 5500, nullptr);
  user.m_protocolVersion = 1;
  user.m_connection = 1;
  // Both get the same address in one statement. With m_connection at 1 that is what allows the
  // direct way: another address forbids it, while an m_connection of 4 allows it even then.
  user.m_ip = g_CurrentOwner->m_ip = 0x0A000001;
  EXPECT_TRUE(CanConnectDirectly(&user));
  user.m_ip = 0x0A000002;
  EXPECT_FALSE(CanConnectDirectly(&user));
  user.m_connection = 4;
  EXPECT_TRUE(CanConnectDirectly(&user));
}

TEST_F(ContactListTest, AddressBookTakesOnlyUsableEntries) {
  // Four records are handed over and one stays: the second of the same number, the future user and
  // the number 0 are all turned away.
  ImportAddressBookEntry(new BCContact(2, 5600, nullptr));
  EXPECT_NE(FindAddressBookContact(5600), nullptr);
  ImportAddressBookEntry(new BCContact(2, 5600, nullptr));  // a second record of the number
  ImportAddressBookEntry(new BCContact(4, 5601, nullptr));  // future user
  ImportAddressBookEntry(new BCContact(2, 0, nullptr));
  EXPECT_EQ(g_AddressBookContacts.GetCount(), 1);
  // The owner's own number gives the owner himself, although he has no entry among the book's
  // contacts.
  EXPECT_EQ(FindAddressBookUser(1001), g_CurrentOwner);
}
