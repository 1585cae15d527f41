// The accessors of the document record.

#include <cstring>

#include "viewer/base/globals.h"
#include "viewer/doc/document.h"
#include "viewer/doc/document_record.h"
#include "viewer/doc/view_state.h"
#include "viewer/model/neighbours.h"

namespace {

// get: copies the field out; set: stores the value. Both answer 1, or 0
// without a document (and then touch nothing).
template <class T>
int getField(HWND window, T DocumentRecord::*field, T* out) {
  DocumentRecord* d = docRecordOf(window);
  if (!d || !out) return 0;
  *out = d->*field;
  return 1;
}

template <class T>
int setField(HWND window, T DocumentRecord::*field, const T& value) {
  DocumentRecord* d = docRecordOf(window);
  if (!d) return 0;
  d->*field = value;
  return 1;
}

bool isCurrent(HWND window) { return window && window == appGetCurrentDocument(); }

int32_t clampCount(int64_t n) { return n < 0 ? 0 : n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n); }

}  // namespace

int docGetFileStream(HWND w, FileStream** out) { return getField(w, &DocumentRecord::stream, out); }

int docSetFileStream(HWND w, const FileStream* stream) {
  DocumentRecord* d = docRecordOf(w);
  if (!d || !stream) return 0;
  if (d->stream) return fsCopyStreamRecord(stream, d->stream) == resOk ? 1 : 0;
  return fsDuplicateStream(stream, &d->stream) == resOk ? 1 : 0;
}

int docGetFilePath(HWND w, char16_t* path) {
  if (!path) return 0;
  path[0] = 0;
  DocumentRecord* d = docRecordOf(w);
  if (!d || !d->stream) return 0;
  return fsGetFilePath(d->stream, path) == resOk ? 1 : 0;
}

int docGetHeader(HWND w, Handle* out) { return getField(w, &DocumentRecord::header, out); }
int docSetHeader(HWND w, Handle v) { return setField(w, &DocumentRecord::header, v); }
int docGetPrinterRecord(HWND w, Handle* out) { return getField(w, &DocumentRecord::printRecord, out); }
int docSetPrinterRecord(HWND w, Handle v) { return setField(w, &DocumentRecord::printRecord, v); }
namespace {
// A block the document owns: a new one replaces (and frees) the old.
int replaceBlock(HWND w, Handle DocumentRecord::*field, Handle v) {
  DocumentRecord* d = docRecordOf(w);
  if (!d) return 0;
  if (d->*field && d->*field != v) memDisposeHandle(d->*field);
  d->*field = v;
  return 1;
}
}  // namespace

int docGetStoredBlock(HWND w, Handle* out) { return getField(w, &DocumentRecord::storedBlock, out); }
int docSetStoredBlock(HWND w, Handle v) { return replaceBlock(w, &DocumentRecord::storedBlock, v); }
int docGetTrailingBlock(HWND w, Handle* out) { return getField(w, &DocumentRecord::trailingBlock, out); }
int docSetTrailingBlock(HWND w, Handle v) { return replaceBlock(w, &DocumentRecord::trailingBlock, v); }
int docGetNamedViews(HWND w, Handle* out) { return getField(w, &DocumentRecord::namedViews, out); }
int docSetNamedViews(HWND w, Handle v) { return setField(w, &DocumentRecord::namedViews, v); }
int docGetGlobalViewPicture(HWND w, Handle* out) { return getField(w, &DocumentRecord::globalViewPicture, out); }
int docSetGlobalViewPicture(HWND w, Handle v) { return setField(w, &DocumentRecord::globalViewPicture, v); }
int docGetGlobalViewPortA(HWND w, Handle* out) { return getField(w, &DocumentRecord::globalViewPortA, out); }
int docSetGlobalViewPortA(HWND w, Handle v) { return setField(w, &DocumentRecord::globalViewPortA, v); }
int docGetGlobalViewPortB(HWND w, Handle* out) { return getField(w, &DocumentRecord::globalViewPortB, out); }
int docSetGlobalViewPortB(HWND w, Handle v) { return setField(w, &DocumentRecord::globalViewPortB, v); }
int docGetViewPicture(HWND w, Handle* out) { return getField(w, &DocumentRecord::viewPicture, out); }
uint8_t docSetViewPicture(HWND w, Handle v) { return static_cast<uint8_t>(setField(w, &DocumentRecord::viewPicture, v)); }
int docGetViewPictureAux(HWND w, Handle* out) { return getField(w, &DocumentRecord::viewPictureAux, out); }
uint8_t docSetViewPictureAux(HWND w, Handle v) {
  return static_cast<uint8_t>(setField(w, &DocumentRecord::viewPictureAux, v));
}
int docGetApiRoot(HWND w, Handle* out) { return getField(w, &DocumentRecord::apiRoot, out); }
int docSetApiRoot(HWND w, Handle v) { return setField(w, &DocumentRecord::apiRoot, v); }
int docGetRedliningState(HWND w, uint32_t* out) { return getField(w, &DocumentRecord::redliningState, out); }
int docSetRedliningState(HWND w, uint32_t v) { return setField(w, &DocumentRecord::redliningState, v); }

int docGetOrigin(HWND w, double* x, double* y) {
  DocumentRecord* d = docRecordOf(w);
  if (!d || !x || !y) return 0;
  *x = d->originX;
  *y = d->originY;
  return 1;
}

int docSetOrigin(HWND w, double x, double y) {
  DocumentRecord* d = docRecordOf(w);
  if (!d) return 0;
  d->originX = x;
  d->originY = y;
  return 1;
}

int docGetOpenTag(HWND w, uint32_t* out) { return getField(w, &DocumentRecord::openTag, out); }
int docSetOpenTag(HWND w, uint32_t v) { return setField(w, &DocumentRecord::openTag, v); }
int docGetTables(HWND w, AttributeTableSet* out) { return getField(w, &DocumentRecord::tables, out); }

int docSetTables(HWND w, const AttributeTableSet* t) {
  return t ? setField(w, &DocumentRecord::tables, *t) : 0;
}

AttributeTableSet* docTablesOf(HWND w) {
  DocumentRecord* d = docRecordOf(w);
  return d ? &d->tables : nullptr;
}

int docGetProjectionPair(HWND w, ProjectionPair* out) { return getField(w, &DocumentRecord::projections, out); }
int docSetProjectionPair(HWND w, const ProjectionPair* p) {
  return p ? setField(w, &DocumentRecord::projections, *p) : 0;
}
int docGetTextStyleTable(HWND w, TextStyleTable* out) { return getField(w, &DocumentRecord::textStyles, out); }
int docSetTextStyleTable(HWND w, const TextStyleTable* t) {
  return t ? setField(w, &DocumentRecord::textStyles, *t) : 0;
}
int docGetLayerList(HWND w, Handle* out) { return getField(w, &DocumentRecord::layers, out); }
int docSetLayerList(HWND w, Handle v) { return setField(w, &DocumentRecord::layers, v); }
int docGetSettings(HWND w, DocumentSettings* out) { return getField(w, &DocumentRecord::settings, out); }
int docSetSettings(HWND w, const DocumentSettings* s) { return s ? setField(w, &DocumentRecord::settings, *s) : 0; }

int docGetGridSettings(HWND w, GridSettings* out) {
  DocumentRecord* d = docRecordOf(w);
  if (!d || !out) return 0;
  *out = d->settings.grid;
  return 1;
}

int docSetGridSettings(HWND w, const GridSettings* grid) {
  DocumentRecord* d = docRecordOf(w);
  if (!d || !grid) return 0;
  d->settings.grid = *grid;
  return 1;
}

int docGetViewRect(HWND w, ViewRecord* out) {
  DocumentRecord* d = docRecordOf(w);
  if (!d || !out) return 0;
  *out = d->settings.view;
  return 1;
}

int docSetViewRect(HWND w, const ViewRecord* view) {
  DocumentRecord* d = docRecordOf(w);
  if (!d || !view) return 0;
  d->settings.view = *view;
  if (isCurrent(w)) appSetViewMapping(view);
  return 1;
}

uint8_t docGetDisplayOptions(HWND w) {
  DocumentRecord* d = docRecordOf(w);
  return d ? d->settings.view.displayOptions : 0;
}

int docSetDisplayOptions(HWND w, uint32_t options) {
  DocumentRecord* d = docRecordOf(w);
  if (!d) return 0;
  uint8_t& byte = d->settings.view.displayOptions;
  byte = options == kToggleDisplayWidths ? static_cast<uint8_t>(byte ^ kDisplayTrueWidths)
                                         : static_cast<uint8_t>(options);
  if (isCurrent(w)) appSetViewMapping(&d->settings.view);
  return 1;
}

uint8_t docGetFormatVariant(HWND w) {
  DocumentRecord* d = docRecordOf(w);
  return d ? static_cast<uint8_t>(d->settings.view.formatVariant) : 0;
}

uint8_t docCurrentFormatVariant() { return docGetFormatVariant(appGetCurrentDocument()); }

int docGetViewPair(HWND w, float* minLength, float* factor) {
  DocumentRecord* d = docRecordOf(w);
  if (!d || !minLength || !factor) return 0;
  *minLength = d->settings.dashMinLength;
  *factor = d->settings.dashLengthFactor;
  return 1;
}

int docGetGradedValues(HWND w, float out[10]) {
  DocumentRecord* d = docRecordOf(w);
  if (!d || !out) return 0;
  std::memcpy(out, d->settings.gradedValues, sizeof d->settings.gradedValues);
  return 1;
}

int docGetSizeBands(HWND w, SizeBandTable* out) {
  DocumentRecord* d = docRecordOf(w);
  if (!d || !out) return 0;
  *out = d->settings.sizeBands;
  return 1;
}

int docGetLineEndDefaults(HWND w, uint16_t out[4]) {
  DocumentRecord* d = docRecordOf(w);
  if (!d || !out) return 0;
  std::memcpy(out, d->settings.lineEnds, sizeof d->settings.lineEnds);
  return 1;
}

int docGetFontTable(HWND w, Handle* out) { return getField(w, &DocumentRecord::fontTable, out); }
int docSetFontTable(HWND w, Handle v) { return setField(w, &DocumentRecord::fontTable, v); }

int32_t docGetSelectedCount(HWND w) {
  DocumentRecord* d = docRecordOf(w);
  return d ? d->selectedCount : 0;
}
int docSetSelectedCount(HWND w, int32_t n) { return setField(w, &DocumentRecord::selectedCount, clampCount(n)); }
int docAddSelectedCount(HWND w, int16_t delta) {
  DocumentRecord* d = docRecordOf(w);
  if (!d) return 0;
  d->selectedCount = clampCount(int64_t{d->selectedCount} + delta);
  return 1;
}
int32_t docGetElementSelectedCount(HWND w) {
  DocumentRecord* d = docRecordOf(w);
  return d ? d->elementSelectedCount : 0;
}
int docSetElementSelectedCount(HWND w, int32_t n) {
  return setField(w, &DocumentRecord::elementSelectedCount, clampCount(n));
}
int docAddElementSelectedCount(HWND w, int16_t delta) {
  DocumentRecord* d = docRecordOf(w);
  if (!d) return 0;
  d->elementSelectedCount = clampCount(int64_t{d->elementSelectedCount} + delta);
  return 1;
}
int docSetImportFlag(HWND w, uint8_t flag) { return setField(w, &DocumentRecord::imported, flag); }
uint8_t docGetImportFlag(HWND w) {
  DocumentRecord* d = docRecordOf(w);
  return d ? d->imported : 0;
}

int docGetRenderFlags(HWND w, DocRenderFlags* out) {
  DocumentRecord* d = docRecordOf(w);
  if (!d || !out) return 0;
  *out = d->render;
  return 1;
}

int docSetRenderFlags(HWND w, const DocRenderFlags* flags) {
  DocumentRecord* d = docRecordOf(w);
  if (!d || !flags) return 0;
  d->render = *flags;
  return 1;
}

int docShowFills(HWND w) {
  DocumentRecord* d = docRecordOf(w);
  if (!d) return 0;
  d->render.display |= kDisplayFills;
  return 1;
}
