#pragma once
// Catalogs of a private PostgreSQL server for tests: a database of the test
// program's cluster, and a fresh catalog schema on it for each test.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/qcore/catalog.h"
#include "platform/qcore/pg/pg_connection.h"
#include "tests/support/pg_cluster.h"

namespace qcore::test {

// The settings of the test cluster's database `database` (made on first use).
inline Status testServer(quorvel::test::PgCluster& cluster, PgServerSettings* out,
                         const std::string& database = "quorvel_tests") {
  static std::string made;
  out->host = cluster.socketDir();
  out->port = cluster.port();
  out->database = database;
  out->sslmode = "disable";
  if (made.find("/" + database + "/") != std::string::npos) return Status::ok();
  PgConnection admin;
  PgServerSettings postgres = *out;
  postgres.database = "postgres";
  QCORE_TRY(admin.connect(postgres, {cluster.superuser(), cluster.superPassword(), "quorvel-test"}));
  QCORE_TRY(admin.exec("CREATE DATABASE " + database));
  made += "/" + database + "/";
  return Status::ok();
}

// A connection of the cluster's owner to the test database, its search path
// on `schema` when one is given.
inline Status testConnection(quorvel::test::PgCluster& cluster, const std::string& schema,
                             std::unique_ptr<PgConnection>* out) {
  PgServerSettings server;
  QCORE_TRY(testServer(cluster, &server));
  auto db = std::make_unique<PgConnection>();
  QCORE_TRY(db->connect(server, {cluster.superuser(), cluster.superPassword(), "quorvel-test"}));
  if (!schema.empty()) QCORE_TRY(db->useSchema(schema));
  *out = std::move(db);
  return Status::ok();
}

// Makes (with `create`) or opens the test catalog in `schema`.
inline Status testServerCatalog(quorvel::test::PgCluster& cluster, const std::string& schema, bool create,
                                std::unique_ptr<Catalog>* out) {
  std::unique_ptr<PgConnection> db;
  QCORE_TRY(testConnection(cluster, create ? std::string() : schema, &db));
  if (create) {
    QCORE_TRY(db->exec("DROP SCHEMA IF EXISTS " + schema + " CASCADE; CREATE SCHEMA " + schema));
    QCORE_TRY(db->useSchema(schema));
  }
  return Catalog::openOnServer(std::move(db), "test server/" + schema, create, "Test", out);
}

}  // namespace qcore::test
