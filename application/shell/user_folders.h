#pragma once
// The user's folders that the start-up sets up: the configuration copied from
// the program's "conf" folder, and the application-data folders.

#include <string>

// Copies the configuration tree `source` into `target` (made when missing):
// of the files directly in `source` only "log4j.xml", of every subfolder (at
// any depth) every file whose name ends in ".xml". A file that the user's
// folder holds already is kept as it is. Returns the number of files copied;
// failures to copy one file do not stop the others.
long copyConfigurationTree(const std::string& source, const std::string& target);

// The start-up's calls: the program's configuration into the "conf" folder of
// the application data, and the two application-data folders named by strings
// 45359 and 45360 of the strings file.
void copyConfigurationFolder();
void createApplicationDataFolders();
