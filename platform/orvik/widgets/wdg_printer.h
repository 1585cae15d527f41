#pragma once
// The printer the framework prints on: the system's default PostScript
// printer (or one chosen by name), its page and printable rectangles, the page
// set-up and the print dialog. The dialogs' questions are answered by a
// presenter the application installs; without one the current settings stand.

#include <functional>
#include <string>

#include "platform/orvik/ui/ui_geometry.h"
#include "platform/win32/gdi/gdi.h"

struct CP_PrintSettings {
  std::string printerName;  // empty = the default printer
  short paperSize = 0;      // DMPAPER_…; 0 = the printer's
  short orientation = 1;    // 1 portrait, 2 landscape
  long copies = 1;
  long firstPage = 1;       // 1-based
  long lastPage = 0;        // 0 = to the end
  bool selectionOnly = false;
  std::string outputFile;   // empty = to the printer's queue
};

class CP_Printer {
 public:
  enum class DialogKind { PageSetup, Print };
  // Shows a dialog over `settings`; false = the user cancelled.
  using Presenter = std::function<bool(DialogKind kind, CP_PrintSettings& settings)>;

  static CP_Printer& Instance();
  static void SetDialogPresenter(Presenter presenter);
  // The system's page set-up and print dialogs (PageSetupDlgA, PrintDlgA) as a
  // presenter, modal over `owner`; a program installs it to show them.
  static Presenter CommonDialogs(HWND (*owner)());

  // True when a printer DC can be made for the current settings.
  bool IsPrinterAvailable();
  // The page set-up: paper and orientation. False when cancelled.
  bool DoPageSetup();
  // The print dialog: printer, copies, pages. False when cancelled.
  bool DoPrintDialog(long pageCount = 0, bool hasSelection = false);

  CP_PrintSettings& Settings() { return m_settings; }
  const CP_PrintSettings& Settings() const { return m_settings; }

  // A printer DC for the settings (the caller deletes it), or null.
  HDC CreatePrinterDC() const;
  // In device pixels: the whole sheet, the printable area within it, and the
  // offset of the printable area from the sheet's corner.
  CP_Rect GetPageRect();
  CP_Rect GetPrintAreaRect();
  CP_Point GetNonPrintableOffset();
  long GetResolution();  // dots per inch
  // The printable area in twips (1/1440 inch).
  CP_Size GetPrintAreaTwips();

 private:
  bool readMetrics();
  CP_PrintSettings m_settings;
  long m_dpi = 0;
  CP_Size m_physical, m_printable;
  CP_Point m_offset;
};
