#pragma once
// The commands of the frame's menu "AppMenu" and of the accelerators "AppAccel".

#include <string>

#include "platform/win32/types.h"

constexpr WORD kCmdExit = 40001;
constexpr WORD kCmdCascade = 40010;
constexpr WORD kCmdTile = 40011;
constexpr WORD kCmdArrangeIcons = 40012;
constexpr WORD kCmdCloseAll = 40013;

constexpr WORD kCmdOpen = 40100;
constexpr WORD kCmdClose = 40101;
constexpr WORD kCmdSaveAs = 40102;
constexpr WORD kCmdExportPostScript = 40103;
constexpr WORD kCmdPageSetup = 40104;
constexpr WORD kCmdPrint = 40105;
// The last opened files, newest first, before Exit.
constexpr WORD kCmdRecentFirst = 40110;
constexpr int kRecentFiles = 4;

constexpr WORD kCmdZoomIn = 40200;
constexpr WORD kCmdZoomOut = 40201;
constexpr WORD kCmdFitDrawing = 40202;
constexpr WORD kCmdActualSize = 40203;
constexpr WORD kCmdHome = 40204;
constexpr WORD kCmdShowHotspots = 40205;
constexpr WORD kCmdGlobalView = 40206;
constexpr WORD kCmdRedraw = 40207;

constexpr WORD kCmdAbout = 40300;

// The open documents in the Window menu, after its own items.
constexpr WORD kCmdWindowFirst = 40400;
constexpr int kWindowMenuDocuments = 9;
// After nine documents: the dialog that lists them all ("MoreWindows").
constexpr WORD kCmdMoreWindows = kCmdWindowFirst + kWindowMenuDocuments;
constexpr int kMoreWindowsList = 100;

// Runs a command of the frame's own; false for any other id.
bool vwRunFrameCommand(HWND frame, WORD command);
// Hands a menu command to the application's event handler (event 16); true
// when it took it.
bool vwHandleMenuCommand(HWND frame, WORD command);
// Brings the menus up to date before one opens: the items that need a
// document, the checks of the view switches, the last opened files and the
// Window menu's list of documents.
void vwUpdateFrameMenu(HWND frame, HMENU popup);
// Remembers a file that was opened, for the File menu (newest first, each once).
void vwRememberOpenedFile(const std::u16string& path);
