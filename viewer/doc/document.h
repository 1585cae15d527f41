#pragma once
// The document record: one open document with its file, page set-up,
// attribute tables, projections, text styles, layer list and settings. Every
// document window owns one; all access goes through the accessors below,
// which take the window and are null-safe: without a window or a document a
// getter answers 0 (or false) and writes nothing, a setter answers 0 and
// changes nothing.

#include <cstdint>

#include "platform/win32/types.h"
#include "viewer/base/filestream.h"
#include "viewer/base/memory.h"
#include "viewer/doc/doc_hooks.h"
#include "viewer/doc/projections.h"
#include "viewer/doc/settings.h"
#include "viewer/doc/tables.h"

Handle docNew();
void docRelease(Handle document);
Handle docFromHandle(HWND window);
void docAttachToWindow(HWND window, Handle document);
void docApplyViewToState(HWND window);
int docGetCurrentProjection(HWND window, ProjectionRecord* out);

// The file stream: get hands out the stream record (owned by the document);
// set copies the given record into the document's stream.
int docGetFileStream(HWND window, FileStream** out);
int docSetFileStream(HWND window, const FileStream* stream);
int docGetFilePath(HWND window, char16_t* path);  // kStreamPathChars units; empty without a document

int docGetHeader(HWND window, Handle* out);
int docSetHeader(HWND window, Handle header);
int docGetPrinterRecord(HWND window, Handle* out);
int docSetPrinterRecord(HWND window, Handle record);
// The stored block (section 11 of current documents, words 18-19 of old
// ones) and the trailing block of documents of versions 1024 to 1279: kept
// unchanged, owned by the document; a new block frees the one before.
int docGetStoredBlock(HWND window, Handle* out);
int docSetStoredBlock(HWND window, Handle block);
int docGetTrailingBlock(HWND window, Handle* out);
int docSetTrailingBlock(HWND window, Handle block);
int docGetNamedViews(HWND window, Handle* out);
int docSetNamedViews(HWND window, Handle views);
int docGetGlobalViewPicture(HWND window, Handle* out);
int docSetGlobalViewPicture(HWND window, Handle port);
int docGetGlobalViewPortA(HWND window, Handle* out);
int docSetGlobalViewPortA(HWND window, Handle port);
int docGetGlobalViewPortB(HWND window, Handle* out);
int docSetGlobalViewPortB(HWND window, Handle port);
int docGetViewPicture(HWND window, Handle* out);
uint8_t docSetViewPicture(HWND window, Handle port);
int docGetViewPictureAux(HWND window, Handle* out);
uint8_t docSetViewPictureAux(HWND window, Handle port);
int docGetApiRoot(HWND window, Handle* out);
int docSetApiRoot(HWND window, Handle root);
int docGetRedliningState(HWND window, uint32_t* out);
int docSetRedliningState(HWND window, uint32_t state);
int docGetOrigin(HWND window, double* x, double* y);
int docSetOrigin(HWND window, double x, double y);
int docGetOpenTag(HWND window, uint32_t* out);
int docSetOpenTag(HWND window, uint32_t tag);
int docGetTables(HWND window, AttributeTableSet* out);
// Stores the set as it is (the document takes its tables over).
int docSetTables(HWND window, const AttributeTableSet* tables);
// The tables of a window's document in place (null without one).
AttributeTableSet* docTablesOf(HWND window);
int docGetProjectionPair(HWND window, ProjectionPair* out);
int docSetProjectionPair(HWND window, const ProjectionPair* pair);
int docGetTextStyleTable(HWND window, TextStyleTable* out);
int docSetTextStyleTable(HWND window, const TextStyleTable* table);
int docGetLayerList(HWND window, Handle* out);
int docSetLayerList(HWND window, Handle layers);
int docGetSettings(HWND window, DocumentSettings* out);
int docSetSettings(HWND window, const DocumentSettings* settings);
int docGetGridSettings(HWND window, GridSettings* out);
int docSetGridSettings(HWND window, const GridSettings* grid);
int docGetViewRect(HWND window, ViewRecord* out);
int docSetViewRect(HWND window, const ViewRecord* view);
uint8_t docGetDisplayOptions(HWND window);
// Stores the byte, or toggles bit 0 for 65535.
int docSetDisplayOptions(HWND window, uint32_t options);
uint8_t docGetFormatVariant(HWND window);
uint8_t docCurrentFormatVariant();
int docGetViewPair(HWND window, float* dashMinLength, float* dashLengthFactor);
int docGetGradedValues(HWND window, float out[10]);
int docGetSizeBands(HWND window, SizeBandTable* out);
int docGetLineEndDefaults(HWND window, uint16_t out[4]);
int docGetFontTable(HWND window, Handle* out);
int docSetFontTable(HWND window, Handle table);
int32_t docGetSelectedCount(HWND window);
int docSetSelectedCount(HWND window, int32_t count);
int docAddSelectedCount(HWND window, int16_t delta);
int32_t docGetElementSelectedCount(HWND window);
int docSetElementSelectedCount(HWND window, int32_t count);
int docAddElementSelectedCount(HWND window, int16_t delta);
int docSetImportFlag(HWND window, uint8_t flag);
uint8_t docGetImportFlag(HWND window);

int docGetRenderFlags(HWND window, DocRenderFlags* out);
int docSetRenderFlags(HWND window, const DocRenderFlags* flags);
// Turns the fills of an opened document on: its areas show filled on screen,
// as they print. 1, or 0 for a window that is no document.
int docShowFills(HWND window);
// Installs the document entries of the drawing model's neighbours.
void docInstallModelNeighbours();
