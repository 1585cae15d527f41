#pragma once
// The framework's folders of the user and the program.
//
//   application data   $XDG_DATA_HOME/Orvik/<product>   (created when missing)
//   logs               <application data>/logs
//   configuration      the "conf" folder beside the running program
//
// Paths have no trailing '/'.

#include <string>

std::string ospGetAppDataDir();
std::string ospGetLogsDir();
std::string ospGetConfDir();
// The folder of the running program.
std::string ospGetProgramDir();
