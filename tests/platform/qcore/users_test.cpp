// Users, roles and rights; passwords only as salted hashes; the secret store.

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/qcore/catalog_object.h"
#include "platform/qcore/password_hash.h"
#include "platform/qcore/secret_store.h"
#include "platform/qcore/sql_connection.h"
#include "platform/qcore/utf16.h"
#include "tests/platform/qcore/catalog_fixture.h"

namespace qcore::test {
namespace {

std::string hex(const uint8_t* p, size_t n) {
  std::string s;
  char buf[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%02x", p[i]);
    s += buf;
  }
  return s;
}

TEST(PasswordHash, KnownVectors) {
  // PBKDF2-HMAC-SHA256 vectors of RFC 7914.
  std::vector<uint8_t> salt = {'s', 'a', 'l', 't'};
  auto k = pbkdf2Sha256("passwd", salt, 1, 64);
  EXPECT_EQ(hex(k.data(), k.size()),
            "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
            "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
  std::vector<uint8_t> nacl = {'N', 'a', 'C', 'l'};
  k = pbkdf2Sha256("Password", nacl, 80000, 64);
  EXPECT_EQ(hex(k.data(), 16), "4ddcd8f60b98be21830cee5ef22701f9");
}

TEST(PasswordHash, SaltedAndVerified) {
  PasswordHash a, b;
  ASSERT_OK(pwdHash("secret", &a, 1000));
  ASSERT_OK(pwdHash("secret", &b, 1000));
  EXPECT_EQ(a.salt.size(), 16u);
  EXPECT_EQ(a.hash.size(), 32u);
  EXPECT_NE(a.salt, b.salt);
  EXPECT_NE(a.hash, b.hash);
  EXPECT_TRUE(pwdVerify("secret", a));
  EXPECT_FALSE(pwdVerify("Secret", a));
  EXPECT_FALSE(pwdVerify("", PasswordHash{}));
}

using UsersTest = CatalogTest;

std::vector<uint8_t> unhex(const std::string& s) {
  std::vector<uint8_t> b;
  for (size_t i = 0; i + 1 < s.size(); i += 2) b.push_back(static_cast<uint8_t>(std::stoi(s.substr(i, 2), nullptr, 16)));
  return b;
}

// Hashes written by the hashing code that came before still verify, as they
// are stored: in a user's row and in the catalog's write-password settings.
TEST_F(UsersTest, HashesStoredBeforeStillVerify) {
  std::ifstream in(quorvel::test::sourceDir() / "tests/platform/qcore/fixtures/hashes_before.txt");
  ASSERT_TRUE(in) << "the fixture is missing";
  int32_t editor = 0;
  ASSERT_OK(catalog_->users().addUser("editor", "placeholder", 0, false, &editor));
  ICatalog* cat = qcNewCatalogObject(*catalog_, 1);
  ICatalogProperties* props = nullptr;
  ASSERT_EQ(cat->GetProperties(&props), S_OK);
  int seen = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string kind, password, salt, iterations, key;
    std::getline(fields, kind, '\t');
    std::getline(fields, password, '\t');
    std::getline(fields, salt, '\t');
    std::getline(fields, iterations, '\t');
    std::getline(fields, key, '\t');
    PasswordHash stored{unhex(salt), unhex(key), static_cast<uint32_t>(std::stoul(iterations))};
    EXPECT_TRUE(pwdVerify(password, stored)) << kind;
    EXPECT_FALSE(pwdVerify(password + "x", stored)) << kind;
    if (kind == "user") {
      SqlStatement* s = catalog_->db().prepare("UPDATE Users SET salt = ?, password_hash = ?, iterations = ? WHERE id = ?");
      ASSERT_NE(s, nullptr);
      SqlQuery q(*s);
      ASSERT_OK(q->bindBlob(1, stored.salt).bindBlob(2, stored.hash).bind(3, int64_t{stored.iterations})
                    .bind(4, int64_t{editor}).run());
      UserContext who;
      EXPECT_OK(catalog_->users().login("editor", password, &who));
      EXPECT_EQ(catalog_->users().login("editor", "placeholder", &who).code(), Error::AccessDenied);
    } else {
      ASSERT_OK(catalog_->setSetting(kSettingWritePasswordSalt, salt));
      ASSERT_OK(catalog_->setSetting(kSettingWritePasswordIterations, iterations));
      ASSERT_OK(catalog_->setSetting(kSettingWritePasswordHash, key));
      EXPECT_EQ(props->CheckWritePassword(utf8ToUtf16(password).c_str()), S_OK);
      EXPECT_EQ(props->CheckWritePassword(u"wrong"), E_ACCESSDENIED);
    }
    ++seen;
  }
  EXPECT_EQ(seen, 2);
  props->Release();
  cat->Release();
}


TEST_F(UsersTest, OwnerHoldsEveryRightUntilUsersExist) {
  UserStore& u = catalog_->users();
  UserContext owner = u.ownerContext();
  for (const char* p : kPermissionNames) EXPECT_TRUE(u.hasPermission(owner, p)) << p;
  int32_t admin = 0;
  ASSERT_OK(u.addUser("admin", "adm1n pass", 0, true, &admin));
  EXPECT_FALSE(u.hasPermission(owner, "$DeleteRecords"));
}

TEST_F(UsersTest, RolesGrantTheirRightsAndLoginChecksThePassword) {
  UserStore& u = catalog_->users();
  int32_t group = 0, editor = 0, alice = 0, root = 0;
  ASSERT_OK(u.addGroup("Staff", &group));
  ASSERT_OK(u.addRole("Editor", &editor));
  Role role;
  ASSERT_OK(u.getRole(editor, &role));
  role.groupId = group;
  role.rights = {"$CreateRecords", "$ModifyRecords"};
  role.recordFilter = "(Title ? x)";
  ASSERT_OK(u.saveRole(role));
  ASSERT_OK(u.addUser("alice", "correct horse", editor, false, &alice));
  ASSERT_OK(u.addUser("root", "toor toor", 0, true, &root));
  EXPECT_EQ(u.addUser("alice", "x", 0, false, nullptr).code(), Error::AlreadyExists);

  UserContext ctx;
  Status wrong = u.login("alice", "wrong", &ctx);
  Status unknown = u.login("mallory", "correct horse", &ctx);
  EXPECT_EQ(wrong.code(), Error::AccessDenied);
  EXPECT_EQ(unknown.message(), wrong.message()) << "the error must not tell which of the two was wrong";
  ASSERT_OK(u.login("alice", "correct horse", &ctx));
  EXPECT_TRUE(u.hasPermission(ctx, "$ModifyRecords"));
  EXPECT_FALSE(u.hasPermission(ctx, "$DeleteRecords"));
  UserContext rootCtx;
  ASSERT_OK(u.login("root", "toor toor", &rootCtx));
  EXPECT_TRUE(u.hasPermission(rootCtx, "$BackupAdmin"));

  ASSERT_OK(catalog_->setSetting(kSettingReadOnly, "1"));
  EXPECT_FALSE(u.hasPermission(rootCtx, "$ModifyRecords")) << "a read-only catalog grants no change";
  EXPECT_TRUE(u.hasPermission(rootCtx, "$ViewSharedAssetAction"));
  ASSERT_OK(catalog_->setSetting(kSettingReadOnly, "0"));

  EXPECT_EQ(u.changePassword(alice, "nope", "new one").code(), Error::AccessDenied);
  ASSERT_OK(u.changePassword(alice, "correct horse", "battery staple"));
  reopen();
  EXPECT_EQ(catalog_->users().login("alice", "correct horse", &ctx).code(), Error::AccessDenied);
  ASSERT_OK(catalog_->users().login("alice", "battery staple", &ctx));
  Role saved;
  ASSERT_OK(catalog_->users().getRole(editor, &saved));
  EXPECT_EQ(saved.rights, role.rights);
  EXPECT_EQ(saved.groupId, group);
  EXPECT_EQ(saved.recordFilter, "(Title ? x)");
}

TEST_F(UsersTest, PasswordsNeverReachTheFileInTheClear) {
  QUORVEL_FILE_CATALOGS_ONLY();
  ASSERT_OK(catalog_->users().addUser("bob", "Pl41nT3xtN3v3r", 0, false, nullptr));
  catalog_.reset();
  std::ifstream in(path_, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_NE(bytes.find("bob"), std::string::npos);
  EXPECT_EQ(bytes.find("Pl41nT3xtN3v3r"), std::string::npos);
}

TEST(SecretStoreTest, KeepsSecretsInAPrivateFile) {
  auto dir = quorvel::test::freshDir("secrets");
  std::string path = (dir / "Orvik" / "secrets").string();
  SecretStore store(path);
  ASSERT_OK(store.put("server:alice@host", "pa\tss\nword"));
  ASSERT_OK(store.put("catalog:/x.ccf", "2"));
  EXPECT_EQ(store.get("server:alice@host"), "pa\tss\nword");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat((dir / "Orvik").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_OK(store.erase("server:alice@host"));
  EXPECT_FALSE(store.get("server:alice@host").has_value());
  EXPECT_EQ(SecretStore(path).get("catalog:/x.ccf"), "2");
  EXPECT_NE(SecretStore::defaultPath().find("/Orvik/secrets"), std::string::npos);
}

}  // namespace
}  // namespace qcore::test
