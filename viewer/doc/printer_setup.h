#pragma once
// The printer set-up record of the application globals and the page set-up
// that each document takes from it.

#include <cstdint>

#include "platform/win32/types.h"
#include "viewer/base/memory.h"
#include "viewer/base/result.h"

struct PrinterSetup {
  Handle record;  // PrinterRecord of the default printer, null without one
  uint32_t word;
  uint16_t shortWord;
  uint8_t bytes[3];
  float reals[2];
};

PrinterSetup* appGetPrinterRecord();
// Clears the record and sets it up for the default printer; always 0, also
// when there is no printer.
Result docInitPrinterSetup();
// Makes the global printer record when it is missing (its failure is the
// result); with a document that has no page set-up yet, gives it a copy.
Result docSetUpPrinter(HWND document);
void docFreePrinterRecord();
