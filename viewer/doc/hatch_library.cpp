// The hatch library.

#include "viewer/doc/hatch_library.h"

#include <cstring>

#include "viewer/base/filestream.h"
#include "viewer/base/globals.h"
#include "viewer/doc/default_tables.h"
#include "viewer/doc/doc_hooks.h"
#include "viewer/doc/document.h"
#include "viewer/doc/patterns.h"
#include "viewer/doc/table_ops.h"
#include "viewer/doc/table_refs.h"
#include "viewer/doc/table_set.h"
#include "viewer/doc/tile_objects.h"
#include "viewer/model/identity.h"
#include "viewer/model/list.h"
#include "viewer/model/record.h"

namespace {

bool objectName(Handle h, char16_t name[kTableNameLength]) {
  const GraphicObject* o = objRecord(h);
  char16_t text[256];
  if (!o->identity || !objGetNameString(o->identity, text, 256) || !text[0]) return false;
  wstrCopyMax(text, name, kTableNameLength - 1);
  return true;
}

bool holdsRaster(Handle group) {
  bool found = false;
  ChainGuard guard;
  for (Handle h = objRecord(group)->firstChild; h && !found && guard.admit(h); h = objRecord(h)->next) {
    const int16_t kind = objKindOf(h);
    if (kind == ObjKindRaster) found = true;
    else if (kind != ObjKindTextBox && objRecord(h)->firstChild) found = holdsRaster(h);
  }
  return found;
}

// The copy of an object moved so that its bounds start at the origin, and
// the tile those bounds give.
Result takeTile(Handle object, Handle* copy, WorldRect* tile) {
  const Box3& b = objRecord(object)->bounds;
  *tile = {0.0f, 0.0f, b.yMax - b.yMin, b.xMax - b.xMin};
  const Result r = tblCopyTileObject(object, copy);
  if (r == resOk) tblTranslateTileObjects(*copy, -double(b.xMin), -double(b.yMin));
  return r;
}

Result takePattern(Handle object, AttributeTableSet* work) {
  PatternEntry entry{};
  if (!objectName(object, entry.name)) return resOk;
  entry.id = tblFreePatternId(work);
  const int32_t existing = tblFindPatternByName(work, entry.name);
  if (existing >= 0) {
    entry.id = tblEntryAt<PatternEntry>(work->patterns, existing)->id;
    tblRemovePattern(work, entry.id);
  }
  Result r = takeTile(object, &entry.tileObjects, &entry.tile);
  if (r == resOk && !tblAppendPattern(work, &entry)) r = resOutOfMemory;
  if (r != resOk) tblDeleteTileObjects(&entry.tileObjects);
  return r;
}

Result takeHatch(Handle object, const AttributeTableSet* libraryTables, AttributeTableSet* work) {
  HatchEntry entry{};
  if (!objectName(object, entry.name)) return resOk;
  Result r = takeTile(object, &entry.tileObjects, &entry.tile);
  if (r != resOk) return r;
  tblPruneTableSetEx(libraryTables, entry.tileObjects, &entry.pens, &entry.lineStyles, &entry.dashes,
                     &entry.colours, nullptr);
  const int32_t existing = tblFindHatchByName(work, entry.name);
  if (existing >= 0) {
    // A hatch of that name is replaced and keeps its id.
    HatchEntry* slot = tblEntryAt<HatchEntry>(work->hatches, existing);
    entry.id = slot->id;
    tblFreeHatch(slot);
    *slot = entry;
    return resOk;
  }
  entry.id = tblFreeHatchId(work);
  if (entry.id == 0 || !tblAppendHatch(work, &entry)) {
    tblFreeHatch(&entry);
    return resOutOfMemory;
  }
  return resOk;
}

}  // namespace

Result tblTakeLibraryDocument(HWND window) {
  AttributeTableSet libraryTables{};
  Handle layers = nullptr;
  if (!docGetTables(window, &libraryTables) || !docGetLayerList(window, &layers)) return resBadArgument;
  DefaultTables* d = appGetDefaultTables();
  AttributeTableSet work{};
  work.hatches = d->hatches;
  work.patterns = d->patterns;
  Result r = resOk;
  tblForEachObject(layers, [&](Handle h) {
    const int16_t kind = objKindOf(h);
    if (kind == ObjKindRaster)
      r = takePattern(h, &work);
    else if (kind == ObjKindGroup && !holdsRaster(h))
      r = takeHatch(h, &libraryTables, &work);
    return r == resOk;
  });
  d->hatches = work.hatches;
  d->patterns = work.patterns;
  return r;
}

bool tblImportLibraryDocument(const char16_t* folder, const char16_t* fileName, Result* code) {
  char16_t path[kStreamPathChars];
  path[0] = 0;
  wstrCopyMax(folder ? folder : u"", path, kStreamPathChars - 1);
  wstrAppendMax(fileName, path, kStreamPathChars - 1 - wstrLength(path));
  FileStream stream;
  fsInitStream(&stream, path);
  Result r = fsOpen(&stream, kOpenRead, false);
  if (r == resOk) {
    fsClose(&stream);
    HWND window = nullptr;
    r = docHooks().dfileOpenLibraryDocument(path, &window);
    if (r == resOk) r = tblTakeLibraryDocument(window);
    if (window) docHooks().appCloseDocumentWindow(window);
  }
  if (code) *code = r;
  return r == resOk;
}

Result tblLoadHatchLibrary() {
  const int16_t busy = appGetBusyLevel();
  appSetBusyLevel(0);
  char16_t folder[kStreamPathChars];
  Result r = fsGetModuleFolder(folder);
  if (r == resOk) tblImportLibraryDocument(folder, kHatchLibraryName, &r);
  objNoteError(r, "tblLoadHatchLibrary");
  appSetBusyLevel(busy);
  return r;
}
