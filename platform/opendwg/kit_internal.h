#pragma once
// The drawing database behind kit.h, shared by the reader and the kit's
// operations.

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/opendwg/kit.h"

struct KitHeaderValue {
  std::string text;   // the first value as text
  KitPoint point;     // groups 10/20/30
  bool hasPoint = false;
};

struct KitDrawing {
  bool binary = false;
  std::string acadVersion;
  int version = 0;
  uint16_t codePage = 1252;
  int16_t insUnits = 0;
  double ltScale = 1;
  std::map<std::string, KitHeaderValue, std::less<>> header;

  std::vector<KitClass> classes;
  std::deque<KitLayer> layers;
  std::deque<KitLineType> lineTypes;
  std::deque<KitTextStyle> textStyles;
  std::deque<KitBlockHeader> blocks;
  std::deque<KitImageDef> imageDefs;
  std::deque<KitEntity> entities;

  const KitBlockHeader* modelSpace = nullptr;
  const KitBlockHeader* paperSpace = nullptr;

  std::unordered_map<KitHandle, const KitTextStyle*> stylesByHandle;
  std::unordered_map<KitHandle, const KitBlockHeader*> blocksByHandle;
  std::unordered_map<KitHandle, const KitImageDef*> imageDefsByHandle;
  // By kitNameKey; the first entry of a name wins.
  std::unordered_map<std::string, const KitLayer*> layersByName;
  std::unordered_map<std::string, const KitLineType*> lineTypesByName;
  std::unordered_map<std::string, const KitTextStyle*> stylesByName;
  std::unordered_map<std::string, const KitBlockHeader*> blocksByName;

  size_t cursor[4] = {0, 0, 0, 0};  // next-entry iteration per table
  // What the reader skipped or could not read, one line each.
  std::vector<std::string> messages;
};

// Reads a DXF drawing from bytes. Null on failure; the kit's last error says
// why. A drawing can come back with an error set (bad data, truncated).
std::unique_ptr<KitDrawing> dxfReadDrawing(const uint8_t* bytes, size_t size);

// Sets the kit's last error (the first one of a load wins) and tells the
// error hook the file-error code when there is one (0: none).
void kitReportError(int error, int fileError);
// 8-bit text of a code page (65001: UTF-8) as 16-bit text, up to its first
// NUL; empty when the system has no such code page.
std::u16string kitWideOf(uint16_t codePage, std::string_view text);
// The same with a text of its own in place of the error number's.
void kitReportErrorText(int error, int fileError, std::string text);
// The load progress hook; false when it asked to stop.
bool kitReportLoadProgress(int percent);

// A handle from the handle hook; false when none is installed or it gives none.
bool kitAskHandle(uint8_t handle[8]);

// A table name in upper case: names compare without regard to case.
std::string kitNameKey(std::string_view name);
