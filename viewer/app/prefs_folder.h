#pragma once
// The preferences folder: "TAVRO" in the user's application-data folder, or the
// folder that its "prefspath.txt" names.

#include <string>

// Locates (and creates) the folder; the path ends with a separator. False when
// no folder could be had.
bool prefLocateFolder(std::u16string* path);
// The folder found at start-up (empty before).
const std::u16string& prefGetFolder();
void prefSetFolder(const std::u16string& path);
