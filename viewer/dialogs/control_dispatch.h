#pragma once
// The kind dispatches and subclass procedures of the toolkit controls
// (inside the toolkit).

#include "viewer/dialogs/control_record.h"

int16_t dlgCallButtonProc(HWND window, int16_t code, void* arg, uintptr_t refValue);
int16_t dlgCallListProc(HWND window, int16_t code, void* arg, uintptr_t refValue);
int16_t dlgCallComboProc(HWND window, int16_t code, void* arg, uintptr_t refValue);
int16_t dlgCallTreeProc(HWND window, int16_t code, void* arg, uintptr_t refValue);
int16_t dlgCallFieldProc(HWND window, int16_t code, void* arg, uintptr_t refValue);

LRESULT dlgControlSubclassProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT dlgCallPreviousProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

// Kind set-up after the record is stored (entry heights, initial texts, values).
void dlgPrepareControl(HWND window, ControlRecord* record);
// The tree list frees its nodes.
void dlgFreeTreeNodes(HWND window);
