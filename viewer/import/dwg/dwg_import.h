#pragma once
// The DXF and DWG importer: the sniffers and import entries that the
// document opener's format table registers, and the message lines that the
// converters write into the conversion log.
//
// An import reads one drawing through the drawing kit into the document of
// a window: one document layer per drawing layer, the entities of paper
// space and then model space converted into drawing objects, colours, pens
// and line styles made on demand in the document's tables.

#include <cstdint>

#include "platform/win32/types.h"
#include "viewer/base/filestream.h"
#include "viewer/base/result.h"

// Format codes of the opener's table.
constexpr int16_t kFormatDwg = 6;
constexpr int16_t kFormatDxf = 7;

// Sniffers: true when the stream holds a drawing of the format, which they
// then write into `format`. The stream's position is left where they stopped.
bool dwgSniffDxf(FileStream* stream, int16_t* format);
bool dwgSniffDxfContent(FileStream* stream);
bool dwgSniffDwg(FileStream* stream, int16_t* format);

// Import entries: 0, -50 (memory, or colours and pens could not be built),
// -60 (stopped while opening), or the kit's error number when the drawing
// could not be opened. The document is completed in every case.
Result dwgImportDwg(HWND document, FileStream* stream);
Result dwgImportDxf(HWND document, FileStream* stream);
Result dwgImportDrawing(HWND document, FileStream* stream, int16_t format);

// The viewer result of a kit error (kitLastError) after a failed start or
// load: a stop, by the poll or the kit, is resCancelled; a failure the kit
// gave no number for is `unnamed`; every other kit error passes as its own
// positive number, which the opener reports as the kit's.
Result dwgResultOfKitError(int kitError, bool stopped, int unnamed);

// The poll asked while a drawing is read: false stops the import. The
// default always goes on; the application installs its own.
using DwgPollHook = bool (*)();
void dwgSetPollHook(DwgPollHook hook);
