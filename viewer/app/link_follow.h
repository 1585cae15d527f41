#pragma once
// Following links into documents: the target document opened (or the window
// that already shows it brought to the front) and shown at a named view, or
// at a view built from a placeholder: "$EXTENT" (the whole drawing),
// "$OBJ_" or "$ID_" and an object's id string, "$NAME_" and its name string,
// "$_ELTID_" and its number.

#include <cstdint>
#include <string>

#include "platform/win32/types.h"
#include "platform/win32/user/user_messages.h"
#include "viewer/model/identity.h"

// The document window that now shows the view, or null.
HWND linkExpandPlaceholders(const char16_t* path, const char16_t* viewName, HWND currentWindow, int32_t openMode);
// Builds the view record (412 bytes, no layer states) of a placeholder; false when none applies.
bool linkBuildPlaceholderView(HWND window, const char16_t* viewName, uint8_t* record);
// Shows the record's rectangle in the window and applies its layer states.
void linkApplyView(HWND window, const uint8_t* record);
// Brings to the front a document window that shows the file; false when none does.
bool linkActivateIfOpen(const char16_t* path, HWND* window);
// The follower of a hotspot's link (the value of a "linkuri" attribute).
HWND linkFollowHotspotLink(HWND documentWindow, const NamedAttribute* entry);
// Makes the renderer follow links through this code.
void linkInstallFollower();

// Hands a web or mail address (http, https, ftp, mailto) to the desktop's
// opener, xdg-open, as its one argument; false for any other text or when
// the opener cannot be started, with the reason in words. An opener that
// ends in failure later has the frame say so (kLinkNotOpenedMessage).
bool linkOpenUrl(const std::u16string& url, std::string* why = nullptr);
// Posted to the frame when the desktop's opener could not open an address;
// the frame then calls linkSayUnopenedAddresses, which alerts for each.
constexpr UINT kLinkNotOpenedMessage = WM_APP + 0x51;
void linkSayUnopenedAddresses();
