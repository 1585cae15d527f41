#pragma once
// Menu command 324: a version-4 catalog becomes a current catalog. The user
// picks the old file and a target; the new catalog starts as a copy of the
// template "Quorvel 4 Template.ccf" of the program's resources and takes the
// old catalog's string lists, users, categories, records and properties, with
// a progress dialog. The old file is only read.
//
// The new catalog is made in a temporary file beside the target and renamed
// over it only when every step succeeded, so a failed or cancelled
// conversion leaves an existing target as it was; a target that is the
// source file itself is refused.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "application/conversion/db4_database.h"

class CAppEnv;
struct IProgress;
namespace qcore {
class Catalog;
}

// Texts of the "Strings" resource.
enum : long {
  kStrConvertTargetTitle = 99,
  kStrConvertTargetName = 100,  // "%s": the old catalog's file name
  kStrConvertSourceTitle = 101,
  kStrConvertCategories = 102,
  kStrConvertRecords = 103,
  kStrConvertFolderLost = 105,
  kStrConvertNoTemplate = 237,
  kStrConvertProblems = 238,
  kStrConvertFailed = 242,  // "%s": the old catalog's file name
  kStrConvertTargetIsSource = 243,
  kStrConvertTargetFilter = 46007,
  kStrConvertSourceFilter = 46008,
};

inline constexpr char kVersion4TemplateName[] = "Quorvel 4 Template.ccf";
// The string-list field that the old string lists fill.
inline constexpr uint8_t kVersion4StringListField = 0x07;

// {old category ID, new category ID}, in creation order.
using Version4CategoryMap = std::vector<std::pair<uint32_t, uint32_t>>;

// The command: `resourceFolder` holds the template.
void convertQuorvel4Catalog(const std::string& resourceFolder);

// The template's path; false (error 237 reported) when it is missing or not
// a catalog.
bool openConversionTemplate(const std::string& resourceFolder, std::string* templatePath);
bool chooseVersion4Catalog(std::string* path);
bool chooseConversionTarget(const std::string& source, std::string* target);
// Converts `source` into a catalog at `target` made from the template; with
// an empty target the user is asked for one. True when the new catalog
// stands at the target.
bool convertCatalog(CAppEnv* env, const std::string& source, const std::string& templatePath,
                    const std::string& target = std::string());

// The steps, on the open old database and the new catalog.
bool convertStringLists(Db4Database* db, qcore::Catalog& catalog, IProgress* progress);
bool convertUsers(Db4Database* db, qcore::Catalog& catalog, IProgress* progress);
bool convertCategories(Db4Database* db, qcore::Catalog& catalog, IProgress* progress, Version4CategoryMap* map);
bool convertRecords(CAppEnv* env, Db4Database* db, qcore::Catalog& catalog, IProgress* progress,
                    const Version4CategoryMap& map);
bool convertCatalogProperties(CAppEnv* env, Db4Database* db, qcore::Catalog& catalog, IProgress* progress);

// Set when a category of the first pass could not be made.
bool version4ConversionHadProblems();
void clearConversionErrors();

// The old permission bits as the new catalog keeps them: bits 0-2 stay, bit 4
// becomes bit 3, bit 5 bit 4; bit 3 and the bits above 5 are dropped.
int32_t mapVersion4Permissions(int32_t bits);
// The cataloging folder of 'COFO' (a pack whose 'Path' is a Windows path,
// "C:\folder\sub"), resolved through the volume table; false when it cannot be.
bool resolveVersion4Folder(const CPack& folderRef, std::string* path);
