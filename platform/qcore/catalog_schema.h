#pragma once
// The layout of a catalog file and its upgrades. A catalog is an SQLite
// database marked with our application id; its schema version is kept in
// user_version and, with the time of each upgrade, in the table SchemaHistory.

#include <cstdint>

#include "platform/qcore/sql_connection.h"

namespace qcore {

constexpr int32_t kCatalogApplicationId = 0x51564354;  // "QVCT"
constexpr int kCatalogSchemaVersion = 5;

// Brings a database from `fromVersion` (0 = empty) to kCatalogSchemaVersion,
// inside the caller's transaction.
Status catUpgradeSchema(SqlConnection& db, int fromVersion);

}  // namespace qcore
