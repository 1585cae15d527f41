#pragma once
// Saved collections. CCollectionSpec holds a catalog window's settings (its
// window states, view set, tab, widths, sorting, category lists, open tree
// nodes and selection) and converts to and from a pack. CCollectionFile
// writes a collection (its catalogs, where they come from, the login used,
// its rows) with its settings to a file and reads it back, opening the
// catalogs.
// No password is ever written: catalogs and servers that need one ask the
// caller's password source when the file is opened.
//
// The file: "QCOL", u32 version 1, u32 size, then the flattened pack of that
// size (little-endian words).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/orvik/pack.h"
#include "platform/qcore/status.h"

class CQuorvelSession;
class CSuperCollection;
class CServer;

class CCollectionSpec {
 public:
  std::vector<uint8_t> windowState[2];  // the two window-state blocks
  std::string viewSetName;
  std::string tabName;
  int32_t infoFirstColumnWidth = 0;
  int32_t infoWidth = 0;
  std::vector<int32_t> columnWidths;
  GUID sortField{};
  int32_t sortDirection = 0;  // 0 ascending, 1 descending
  struct CategoryList {
    int32_t catalogIndex = 0;
    std::vector<int32_t> ids;
    bool operator==(const CategoryList&) const = default;
  };
  std::vector<CategoryList> categoryLists;
  std::vector<int32_t> openNodes;
  bool recount = false;
  bool oneSelected = false;
  std::vector<uint8_t> selection;

  CPack convertToPack() const;
  // False (the settings untouched) when the pack is not a settings.
  bool convertFromPack(const CPack& pack);
  bool operator==(const CCollectionSpec&) const = default;
};

// Gives the password for a login to a catalog or server (the name says which),
// or nothing when the user gives none.
using PasswordSource = std::function<std::optional<std::string>(const std::string& where, const std::string& login)>;

class CCollectionFile {
 public:
  // Writes the collection and the settings; the file is replaced atomically.
  static qcore::Status SaveUnicode(const std::string& path, const CSuperCollection& collection,
                                   const CCollectionSpec& settings);
  // Reads a saved collection into a new collection of the session (the caller
  // releases it). Catalogs that cannot be opened fail the whole load.
  static qcore::Status LoadUnicode(const std::string& path, CQuorvelSession* session, const PasswordSource& passwords,
                                   CSuperCollection** out, CCollectionSpec* settings);
  // Reads the bytes of a saved collection: its pack and its settings.
  static qcore::Status Parse(const std::vector<uint8_t>& bytes, CPack* file, CCollectionSpec* settings);
};
