#pragma once
// A fresh catalog file per test, with helpers to reopen it.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/qcore/catalog.h"
#include "platform/qcore/guid_text.h"
#include "tests/support/test_env.h"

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

class CatalogTest : public ::testing::Test {
 public:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = quorvel::test::freshDir(std::string(info->test_suite_name()) + "." + info->name());
    path_ = (dir_ / "test.ccf").string();
    ASSERT_OK(Catalog::create(path_, "Test", &catalog_));
  }

  void reopen(const CatalogOpenOptions& options = {}) {
    catalog_.reset();
    ASSERT_OK(Catalog::open(path_, options, &catalog_));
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
};

}  // namespace qcore::test
