#pragma once
// The record of one link between a filter object and the viewer: what the
// client sends in every request header, what the viewer answered, the
// preferences read at connect and the handles of the link.

#include <cstdint>
#include <string>

#include "platform/win32/kernel/kernel.h"

struct ViewerPreferences {
  uint32_t defaultToolset = 0;
  uint32_t defaultToolflags = 0;
  uint16_t lineColor[3] = {0, 0, 0};
  double lineWidth = 0;
  int32_t fontSize = 0;
  std::u16string fontName;
  int32_t annotationAge = 0;
  int32_t useDefaultPrinter = 0;
  int32_t objectBehavior = 0;
  int32_t antiAliasing = 0;
};

struct ViewerSession {
  bool connected = false;
  int32_t viewRect[4] = {0, 0, 0, 0};  // top, left, bottom, right
  uint32_t viewHandle = 0;             // the viewer's document window (word 7 of command replies)
  uint32_t toolWord = 1;               // header word 8
  uint32_t toolMask = 63;              // header word 12
  uint32_t toolSet = 63;               // header word 13
  uint32_t toolFlags = 0x81000000;     // header word 14
  uint16_t option = 0;                 // header offset 36
  uint8_t optionBytes[3] = {1, 1, 0};  // header bytes 38, 39, 40
  std::u16string documentPath;         // the open document (first text slot)
  std::u16string secondText;           // when set, header byte 39 is 0xFF
  std::u16string firstPaths[2];        // the first path opened, kept twice
  uint32_t clientWord = 0;             // header offset 44
  int32_t viewOrigin[3] = {0, 0, 0};
  int32_t viewSize[2] = {0, 0};
  float scale = 100.0f;
  ViewerPreferences prefs;
  std::string viewerPath;              // the program, found on the first start
  PROCESS_INFORMATION process{};       // of a viewer this session started
  HWND requester = nullptr;
  HWND frame = nullptr;
  HMODULE module = nullptr;
  HANDLE mapping = nullptr;
  uint8_t* view = nullptr;
};

// Session results.
constexpr int16_t kSessionOk = 0;
constexpr int16_t kSessionBadVersion = -1;
constexpr int16_t kSessionNoViewer = -16;
constexpr int16_t kSessionNoMapping = -50;
constexpr int16_t kSessionLost = -69;
constexpr int16_t kSessionNoPreferences = -72;

// Starts or finds the viewer, connects, checks the version word and reads the
// preferences; *sessionOut holds the new session on kSessionOk.
int16_t CreateViewerSession(ViewerSession** sessionOut, HWND requesterWindow, HMODULE module);
// Closes the view, the mapping and the session; *sessionSlot becomes null.
void DestroyViewerSession(ViewerSession** sessionSlot);
