#pragma once
// A fresh catalog per test, with helpers to reopen it: a catalog file, or,
// in the programs built with QUORVEL_SERVER_CATALOGS, a catalog of the test
// program's own PostgreSQL server, so that the same tests run on both.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/qcore/catalog.h"
#include "platform/qcore/guid_text.h"
#include "tests/support/test_env.h"
#ifdef QUORVEL_SERVER_CATALOGS
#include "tests/platform/qcore/server_catalog.h"
#endif

namespace qcore::test {

#define ASSERT_OK(expr)                                   \
  do {                                                    \
    ::qcore::Status st_ = (expr);                         \
    ASSERT_TRUE(st_.isOk()) << #expr << ": " << st_.message(); \
  } while (0)

#define EXPECT_OK(expr)                                   \
  do {                                                    \
    ::qcore::Status st_ = (expr);                         \
    EXPECT_TRUE(st_.isOk()) << #expr << ": " << st_.message(); \
  } while (0)

// Skips a test of what only a catalog file does.
#ifdef QUORVEL_SERVER_CATALOGS
#define QUORVEL_FILE_CATALOGS_ONLY() GTEST_SKIP() << "a test of catalog files"
#else
#define QUORVEL_FILE_CATALOGS_ONLY() static_cast<void>(0)
#endif

class CatalogTest : public ::testing::Test {
 public:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = quorvel::test::freshDir(std::string(info->test_suite_name()) + "." + info->name());
    path_ = (dir_ / "test.ccf").string();
#ifdef QUORVEL_SERVER_CATALOGS
    std::string why;
    cluster_ = quorvel::test::PgCluster::shared(&why);
    if (!cluster_) GTEST_SKIP() << "no PostgreSQL server for this test: " << why;
    static int next = 0;
    schema_ = "catalog_" + std::to_string(++next);
    ASSERT_OK(testServerCatalog(*cluster_, schema_, true, &catalog_));
#else
    ASSERT_OK(Catalog::create(path_, "Test", &catalog_));
#endif
  }

  void reopen(const CatalogOpenOptions& options = {}) {
    catalog_.reset();
#ifdef QUORVEL_SERVER_CATALOGS
    ASSERT_FALSE(options.readOnly) << "server catalogs are not opened read-only";
    ASSERT_OK(testServerCatalog(*cluster_, schema_, false, &catalog_));
#else
    ASSERT_OK(Catalog::open(path_, options, &catalog_));
#endif
  }

  int32_t addField(FieldType type, const std::string& name, int32_t list = 0) {
    NewField f;
    f.uid = guidCreate();
    f.type = type;
    f.name = name;
    f.stringList = list;
    int32_t id = 0;
    Status st = catalog_->fields().add(TableKind::Records, f, &id);
    EXPECT_TRUE(st.isOk()) << st.message();
    return id;
  }

  std::filesystem::path dir_;
  std::string path_;
  std::unique_ptr<Catalog> catalog_;
#ifdef QUORVEL_SERVER_CATALOGS
  quorvel::test::PgCluster* cluster_ = nullptr;
  std::string schema_;
#endif
};

}  // namespace qcore::test
