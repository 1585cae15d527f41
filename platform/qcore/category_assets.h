#pragma once
// The files of a category's assets copied into a folder (the category export
// of the catalog window).

#include <string>

#include "platform/qcore/catalog_interfaces.h"

namespace qcore {

// Copies the file of every record assigned to `categoryID` of `catalog` into
// `folder` (an existing folder), keeping each file's name; a name that is
// taken already gets a number ("name 2.ext", "name 3.ext", ...), so no file is
// ever overwritten. Records without a file, and files that are gone, are
// skipped. The application environment is the one the copies are made under
// (may be null). 1 when every file that exists was copied; 0 with `error`
// saying what failed (the copies made so far stay).
long CopyCategoryAssetsToFolder(IUnknown* appEnv, ICatalog* catalog, ICategories* categories, LONG categoryID,
                                const std::string& folder, std::string* error = nullptr);

}  // namespace qcore
