#pragma once
// The API sub-commands about views and documents: fitting the view, opening a
// document into a hidden document window, the view's origin and size, the
// viewer's flag byte, the mode flag, the tool words, and the display
// overrides of objects. Each takes a private copy of a whole command record.

#include <cstdint>

#include "platform/win32/types.h"

constexpr uint32_t CMD_SET_VIEW_RECT = 1;
constexpr uint32_t CMD_OPEN_DOCUMENT = 2;
constexpr uint32_t CMD_GET_VIEW_ORIGIN = 3;
constexpr uint32_t CMD_GET_VIEW_SIZE = 5;
constexpr uint32_t CMD_SET_FLAG = 52;
constexpr uint32_t CMD_GET_MODE_FLAG = 53;
constexpr uint32_t CMD_GET_MODE_FLAG_2 = 54;
constexpr uint32_t CMD_SET_TOOL = 58;
// The display overrides of an object (by the numeric id at 4224, else the name
// at 4160): hidden (u32 at 4228); base colour (three u16 in u32 words at 4228,
// 4232, 4236; all 0xFFFF clears it); stroke width and size pairs (two f32 at
// 4228, 4232); stroke, fill and text colours (three u16 in u32 words and an
// f32 tint at 4240).
constexpr uint32_t CMD_SET_OBJECT_HIDDEN = 20;
constexpr uint32_t CMD_SET_OBJECT_BASE_COLOUR = 21;
constexpr uint32_t CMD_SET_OBJECT_STROKE_WIDTH = 22;
constexpr uint32_t CMD_SET_OBJECT_STROKE_COLOUR = 23;
constexpr uint32_t CMD_SET_OBJECT_FILL_COLOUR = 24;
constexpr uint32_t CMD_SET_OBJECT_TEXT_COLOUR = 25;
constexpr uint32_t CMD_SET_OBJECT_SIZE_PAIR = 26;

constexpr size_t kCmdOffPath = 64;  // the document path, 16-bit, up to the key slot
constexpr size_t kCmdOffResult = 4224;

// 1 fitted; 0 for a stale view or an empty rectangle.
int32_t reqSetViewRectCommand(uint8_t* record);
// Opens the path (hidden), loads its markup, prepares and fits it; the record
// with word 7 = the new view is the reply. 1, or the opener's error as a
// negative number (-142 for a file no reader knows).
int32_t reqOpenDocumentCommand(uint8_t* record);
// Words at 4224: the view's left and top edge in pixels from the drawing's
// top-left corner, and the zoom in percent; 1, or -1 for a stale view.
int32_t reqGetViewOriginCommand(uint8_t* record);
// Words at 4224: the drawing's width and height in pixels at the view's zoom.
int32_t reqGetViewSizeCommand(uint8_t* record);
int32_t reqSetFlagCommand(uint8_t* record);
// The mode flag (bit 0 of byte 33): 1 or 0.
int32_t reqGetModeFlagCommand(uint8_t* record);
// The client's tool words; the reply's word 13 is the tool set the viewer
// shows: the tools of the set that the mask enables, without the redlining
// tools while Redlining is off and the tool flags hide them.
int32_t reqSetToolCommand(uint8_t* record);
// The display overrides; 1, -1 for a stale view or no such object, -50 when
// the record cannot be made.
int32_t reqSetObjectAttributeCommand(uint8_t* record, uint32_t subCommand);

