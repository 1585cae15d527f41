#include "viewer/docfile/insert.h"

#include "viewer/docfile/old_tables.h"

#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/win32/utf.h"
#include "viewer/base/strings16.h"
#include "viewer/doc/document.h"
#include "viewer/doc/table_set.h"
#include "viewer/docfile/docpart.h"
#include "viewer/docfile/document_file.h"
#include "viewer/docfile/header.h"
#include "viewer/docfile/old_tables.h"
#include "viewer/docfile/opener.h"
#include "viewer/model/bounds.h"
#include "viewer/model/dispose.h"
#include "viewer/model/duplicate.h"
#include "viewer/model/layers.h"
#include "viewer/model/list.h"
#include "viewer/model/move.h"
#include "viewer/model/neighbours.h"
#include "viewer/model/object.h"
#include "viewer/model/record.h"
#include "viewer/text/text_styles.h"

namespace {

constexpr int32_t kStringStandardLayer = 2049;
constexpr int32_t kStringBackground = 2050;

uint32_t entriesIn(Handle list) {
  return list ? static_cast<uint32_t>(memGetHandleSize(list) / sizeof(LayerNameEntry)) : 0;
}
LayerNameEntry* entriesOf(Handle list) { return list ? static_cast<LayerNameEntry*>(list->data) : nullptr; }

std::string nameOf(const FileStream* stream) {
  char16_t name[kStreamPathChars]{};
  fsGetFileName(stream, name);
  return utfUtf16ToUtf8(name);
}

void programText(int32_t id, const char16_t* fallback, char16_t* out) {
  char16_t text[256]{};
  if (mdlNeighbours().vwLoadString(text, id) != resOk || !text[0]) wstrCopyMax(fallback, text, 255);
  wstrCopyMax(text, out, kLayerNameLength - 1);
}

InsertState gInsert;

// One copied layer into the front document, with its tables and styles.
Result insertLayer(HWND front, HWND source, Handle layer) {
  LayerObject* l = objAs<LayerObject>(layer);
  if (l->type == kLayerStandard) programText(kStringStandardLayer, u"Standard layer", l->name);
  if (l->type == kLayerBackground) programText(kStringBackground, u"Background", l->name);
  appSetInsertStateFlag(source);
  if (Result r = objDuplicate(layer, &gInsert.layer); r != resOk) return r;
  if (!gInsert.layer) return resOk;
  objAs<LayerObject>(gInsert.layer)->current = 0;
  Result r = appInsertPrepareTables(source);
  if (r == resOk) appInsertPrepareStyles(source);
  if (r == resOk) r = appInsertMergeTables(front, gInsert.layer);
  if (r == resOk) appInsertMergeStyles(front, gInsert.layer);
  if (r == resOk) {
    layMergeInsertedLayers(front, gInsert.layer);  // the front document owns the copy now
    gInsert.layer = nullptr;
  }
  appFreeInsertState();
  return r;
}

}  // namespace

InsertState* appGetInsertState() { return &gInsert; }

void appResetInsertState() { gInsert = InsertState{}; }

void appSetInsertStateFlag(HWND source) { gInsert.threeD = docGetFormatVariant(source) != 0; }

Result appInsertPrepareTables(HWND source) {
  tblFreeTableSet(&gInsert.tables);
  return tblCopyTableSet(docTablesOf(source), &gInsert.tables) ? resOk : resOutOfMemory;
}

void appInsertPrepareStyles(HWND source) {
  txtDisposeStyleTable(&gInsert.styles);
  TextStyleTable styles{};
  docGetTextStyleTable(source, &styles);
  if (txtCopyStyleTableHeader(&styles, &gInsert.styles) != resOk) gInsert.styles = TextStyleTable{};
}

Result appInsertMergeTables(HWND target, Handle objects) {
  AttributeTableSet* tables = docTablesOf(target);
  if (!tables) return resBadArgument;
  AttributeTableSet reduced{};
  tblExtractUsedTables(objects, &gInsert.tables, &reduced);
  tblAdoptTableSet(&reduced, tables, objects);
  tblFreeTableSet(&reduced);
  return resOk;
}

void appInsertMergeStyles(HWND target, Handle objects) {
  TextStyleTable styles{};
  if (!docGetTextStyleTable(target, &styles)) return;
  txtRemapTextStyles(&gInsert.styles, &styles, objects);
  docSetTextStyleTable(target, &styles);
}

void appFreeInsertState() {
  if (gInsert.layer) objDelete(&gInsert.layer, false, false, false);
  tblFreeTableSet(&gInsert.tables);
  txtDisposeStyleTable(&gInsert.styles);
  gInsert = InsertState{};
}

Result dfileReadInsertLayerList(FileStream* stream, Handle* fileList, bool* threeD) {
  *fileList = nullptr;
  *threeD = false;
  if (Result r = fsOpen(stream, kOpenRead, false); r != resOk) return r;
  int64_t length = 0;
  Result r = fsGetOpenFileLength(stream, &length);
  Handle header = nullptr;
  if (r == resOk) r = dfileReadHeader(stream, &header);
  if (r == resOk) {
    const DocumentHeader* h = memHandleAs<DocumentHeader>(header);
    *threeD = h->variantFlag != 0;
    if (h->version < 768 || dfileIsOldVersion(h->version)) r = resNoLayerList;
    else if (h->version < 1280) r = dfileReadOldLayerTable(stream, fileList);
    else r = dfileReadLayerTable(stream, fileList, h->wideNames & 1, h->version >= 1536, length);
    memDisposeHandle(header);
  }
  fsClose(stream);
  return r;
}

void dfileMatchLayerNames(Handle requestList, Handle fileList) {
  LayerNameEntry* req = entriesOf(requestList);
  LayerNameEntry* file = entriesOf(fileList);
  for (uint32_t i = 0; i < entriesIn(requestList); ++i) req[i].mark = 0;
  for (uint32_t i = 0; i < entriesIn(fileList); ++i) file[i].mark = -file[i].mark;
  for (uint32_t k = 0; k < entriesIn(requestList); ++k) {
    for (uint32_t i = 0; i < entriesIn(fileList); ++i) {
      if (file[i].mark < 0 && wstrCompare(file[i].name, req[k].name) == 0) {
        file[i].mark = -file[i].mark;
        req[k].mark = 1;
        break;
      }
    }
  }
  for (uint32_t i = 0; i < entriesIn(fileList); ++i)
    if (file[i].mark < 1) file[i].mark = 0;
}

Result dfileImportLayers(HWND front, FileStream* stream, Handle fileList, const float* offset) {
  if (entriesIn(fileList) == 0) return resOk;
  const OpenerWindows& windows = dfileOpenerWindows();
  HWND source = windows.openWindow ? windows.openWindow(true) : nullptr;
  if (!source) return resOutOfMemory;
  Result r = dfileOpenNativeDocument(source, stream, true);
  Handle layers = nullptr;
  docGetLayerList(source, &layers);
  if (r == resOk && offset) {
    for (Handle l = layers; l; l = objNext(l)) {
      // Every object moves, locked ones too: they keep their place in the drawing.
      for (Handle h = objRecord(l)->firstChild; h; h = objNext(h))
        objMoveObject(h, offset[0], offset[1], 0, nullptr, kMoveGeometry | kMoveFillPoints);
      objUpdateBounds(l);
    }
  }
  // An insertion may run while another one has left its state: it is kept aside.
  const InsertState kept = gInsert;
  appResetInsertState();
  // Layers of the file in list order, each asked-for one found once: a
  // name the file holds twice matches its layers one after the other.
  std::vector<Handle> done;
  for (uint32_t i = 0; r == resOk && i < entriesIn(fileList); ++i) {
    const LayerNameEntry& e = entriesOf(fileList)[i];
    if (!e.mark) continue;
    Handle layer = nullptr;
    for (Handle l = objListLast(layers); l && !layer; l = objRecord(l)->previous) {
      const LayerObject* lo = objAs<LayerObject>(l);
      if (lo && wstrCompare(lo->name, e.name) == 0 && std::find(done.begin(), done.end(), l) == done.end()) layer = l;
    }
    if (!layer) continue;
    done.push_back(layer);
    r = insertLayer(front, source, layer);
  }
  gInsert = kept;
  if (windows.closeWindow) windows.closeWindow(source);
  return r;
}

Result dfileInsertDocument(FileStream* stream, Handle requestList, uint32_t, const float* offset) {
  HWND front = mdlNeighbours().vwFirstWindowOfKind(1);
  if (!front || !stream) return resOk;
  Handle fileList = nullptr;
  bool threeD = false;
  Result r = dfileReadInsertLayerList(stream, &fileList, &threeD);
  if (r == resOk) {
    const bool frontThreeD = docGetFormatVariant(front) != 0;
    if (threeD && !frontThreeD) r = resInsert3DInto2D;
    else if (!threeD && frontThreeD) r = resInsert2DInto3D;
  }
  if (r == resOk) {
    dfileMatchLayerNames(requestList, fileList);
    r = dfileImportLayers(front, stream, fileList, offset);
    docSetImportFlag(front, 1);
  }
  if (fileList) memDisposeHandle(fileList);
  if (r == resCancelled) r = resOk;
  if (r != resOk) objNoteError(r, nameOf(stream).c_str());
  return r;
}
