#pragma once
// Tree walks over a document's layers and object lists with a kind mask and
// flags: which objects are visited, whether the walk descends, pre- or
// post-order, forwards or backwards.

#include <cstdint>

#include "platform/win32/types.h"
#include "viewer/model/object.h"

// Returns 0 to stop the walk.
using WalkCallback = uint8_t (*)(Handle object, uint32_t kindBit, void* user);

constexpr uint32_t kAppFlagWalkInProgress = 0x8000000;

constexpr uint32_t kWalkHiddenLayers = 2;
constexpr uint32_t kWalkLockedLayers = 4;
constexpr uint32_t kWalkDeletedLayers = 8;
constexpr uint32_t kWalkLive = 0x100;
constexpr uint32_t kWalkAttachments = 0x200;
constexpr uint32_t kWalkLocked = 0x400;
constexpr uint32_t kWalkDeleted = 0x800;
constexpr uint32_t kWalkSelected = 0x1000;
constexpr uint32_t kWalkElementsSelected = 0x2000;
constexpr uint32_t kWalkNoDescent = 0x4000;
constexpr uint32_t kWalkApiVisible = 0x8000;
constexpr uint32_t kWalkPostOrder = 0x10000;
constexpr uint32_t kWalkBackwards = 0xF0000000;

uint8_t objWalkTree(HWND document, WalkCallback callback, uint32_t flags, uint32_t kindMask, void* user);
uint8_t objWalkFrom(Handle list, WalkCallback callback, uint32_t flags, uint32_t kindMask, void* user);
uint8_t objWalkLayers(Handle layerList, WalkCallback callback, uint32_t flags, uint32_t kindMask, void* user);
uint8_t objWalkList(Handle parent, Handle list, WalkCallback callback, uint32_t flags, uint32_t kindMask,
                    void* user);
uint8_t objVisit(Handle parent, Handle h, WalkCallback callback, uint32_t flags, uint32_t kindMask, void* user);
