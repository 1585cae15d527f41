// The text of the account notices a server's clients send each other: what
// one writes the other reads back whole, names of any bytes and length
// included, and anything else is not taken for a notice.

#include <gtest/gtest.h>

#include <string>

#include "platform/qcore/server_accounts.h"

namespace qcore {
namespace {

TEST(AccountNotice, WritesAndReadsEveryKindOfChange) {
  const AccountChange changes[] = {
      {AccountKind::User, AccountChange::Added, "visitor", {}},
      {AccountKind::Role, AccountChange::Renamed, "Guests", "Visitors"},
      {AccountKind::Role, AccountChange::Renamed, "", "x"},
      {AccountKind::Field, AccountChange::Updated, "{5EC0DE04-0007-0008-0202-020202020202}", {}},
      {AccountKind::ClientGroup, AccountChange::Deleted, std::string(300, 'n') + " \xC3\xA9 \n", {}},
      {AccountKind::User, AccountChange::Deleted, std::string("a\0b", 3), {}},
  };
  for (const AccountChange& c : changes) {
    std::string sender;
    AccountChange back;
    ASSERT_TRUE(readAccountNotice(accountNoticePayload("host-12-ab", c), &sender, &back)) << c.name;
    EXPECT_EQ(sender, "host-12-ab");
    EXPECT_EQ(back, c) << c.name;
  }
}

TEST(AccountNotice, RefusesWhatIsNotOneOfOursWhole) {
  const char* const bad[] = {
      "",
      "quorvel-accounts1",
      "quorvel-accounts1 s 1 1",                 // no name
      "quorvel-accounts2 s 1 1 61",              // another version
      "quorvel1 s 1:2",                          // a catalog's notice
      "quorvel-accounts1  1 1 61",               // no sender
      "quorvel-accounts1 s 0 1 61",              // kinds 1 to 4
      "quorvel-accounts1 s 5 1 61",
      "quorvel-accounts1 s 1 0 61",              // events 1 to 4
      "quorvel-accounts1 s 1 5 61",
      "quorvel-accounts1 s 1 1 6",               // half a byte
      "quorvel-accounts1 s 1 1 6g",
      "quorvel-accounts1 s 1 1 61 62",           // a second name is a rename's only
      "quorvel-accounts1 s 2 4 61",              // and a rename needs it
      "quorvel-accounts1 s 1 1 61 ",
      "quorvel-accounts1 s +1 1 61",
  };
  for (const char* payload : bad) {
    std::string sender;
    AccountChange c;
    EXPECT_FALSE(readAccountNotice(payload, &sender, &c)) << '"' << payload << '"';
  }
  std::string sender;
  AccountChange c;
  EXPECT_TRUE(readAccountNotice("quorvel-accounts1 s 4 3 61", &sender, &c)) << "the last kind";
  EXPECT_TRUE(readAccountNotice("quorvel-accounts1 s 1 4 61 62", &sender, &c)) << "the last event";
  EXPECT_TRUE(readAccountNotice("quorvel-accounts1 s 1 1 ", &sender, &c)) << "an empty name is read as one";
}

}  // namespace
}  // namespace qcore
