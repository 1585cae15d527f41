#pragma once
// What the media and movie views share beyond zoom: a decoded frame painted
// stretched into a rectangle of a device context, and the texts the asset
// interfaces hand out.

#include <string>

#include "platform/media/media_graph.h"
#include "platform/win32/types.h"

// False when the graph has no frame yet.
bool mediaPaintFrame(HDC dc, const media::CMediaGraph& graph, const RECT& target, unsigned long long* paintedSerial);
// UTF-8 of a 16-bit text the core library gave; the text is disposed of.
std::string mediaTakeText(WCHAR* text);
