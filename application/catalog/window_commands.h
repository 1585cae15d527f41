#pragma once
// CCatalogCommands: a catalog window's commands on its selected records and
// the menus they fill: remove (bulk above 300), delete where allowed, scroll,
// new windows, related records, open, reveal, mail, copy and move, convert,
// JPEG transforms, record and category exports and imports; open and print
// with a chosen or listed program (menus 94, 95), asset actions (menu 346),
// check-out, undo, check-in and history, updates catalog by catalog,
// references, thumbnails turned and fitted, one catalog closed; the query
// menus 350 and 351.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "application/catalog/application_list.h"
#include "application/catalog/desktop_programs.h"
#include "platform/orvik/xstring.h"
#include "platform/qcore/query.h"
#include "platform/qcore/status.h"

class CAppEnv;
class CCatalogCollection;
class CCatalogView;
class CSelectionHelper;
class CUI_Menu;
struct CRelatedRecords;
struct tRecordIDGroup;

class CCatalogCommands {
 public:
  explicit CCatalogCommands(CCatalogView& window) : m_window(window) {}
  CCatalogCommands(const CCatalogCommands&) = delete;
  CCatalogCommands& operator=(const CCatalogCommands&) = delete;

  // True when the command is one of them (and ran).
  bool runSelectionCommand(long command);
  // Command 130: the records leave the window, not their catalogs; above 300
  // of them in one step. The number taken out.
  long removeSelectedFromWindow();
  // Command 14: the records leave their catalogs where the user may delete
  // them; the others are named in one error list. The number deleted.
  long deleteSelectedRecords();
  void scrollRecords(long command);
  // Commands 4 and 93: the selected assets' files opened, or their folders
  // shown, by the desktop; failures in one list.
  long openOrRevealSelectedAssets(bool reveal);
  // Command 98: the selected assets' files attached to a new mail message.
  long mailSelectedAssets();
  // Commands 96 and 97: the selected assets' files copied or moved into a
  // folder the user chooses (moved records point at their new place).
  long copyOrMoveSelectedAssets(bool move);
  // Command 99: the selected assets' pictures written as PNG, JPEG or TIFF
  // files (the user picks the format, then the folder).
  long convertSelectedAssets();
  // Commands 284 and 285: a new window on the selected records (all of them
  // when none is selected) or on the whole collection.
  CCatalogView* newWindowFromSelection(bool wholeCollection);
  // Commands 338 and 339: one new window on the records that the first (338)
  // or second (339) cross-reference field of the selected records names; text
  // 45355 when none names any. 1 when the window opened.
  long openRelatedRecords(bool secondField);
  // One new window on the records of a record-ID pack, on their server (the
  // saved login, else the user's); 1 when it opened.
  long openRecordsFromPack(const std::vector<tRecordIDGroup>& pack);
  // Commands 354-358: the selected JPEG files turned or flipped losslessly,
  // and their records updated from them.
  long transformSelectedJPEGs(long operation);
  // Commands 521 and 522 (variant 1 with pictures and binary data): the
  // selected records into a record export the user names.
  long exportSelectedRecords(long variant);
  long exportRecordsToFile(const std::string& path, long variant);
  // Command 518: a record export (the one given, else the one the user
  // picks) read into the catalog the user chooses; the number of records.
  long importRecords(const std::string* path);
  // Commands 523 (the selected categories with their subtrees) and 524 (all
  // of the catalog) into a category export; 519 reads one into the catalog
  // the user chooses (the number of categories read).
  long exportSelectedCategories(bool selectionOnly);
  long importCategories(const std::string* path);
  long bulkRemovals() const { return m_bulkRemovals; }

  // Programs, check-out, updates and thumbnails of the selection.
  // Command 4 (a null program: the desktop's application of each file) and
  // command 7 (the print spooler), or the program given.
  long openSelectedWithApplication(const std::string* program);
  long printSelectedWithApplication(const std::string* program);
  // Commands 5 and 8 ask for a program; 1100-1109 and 1110-1119 take the
  // listed one. A program that served goes to the top of both menus.
  long openSelectedWithOtherApplication(bool print);
  long openSelectedWithListedApplication(long command);
  long printSelectedWithListedApplication(long command);
  // Menus 94 and 95: the listed programs; menu 94 then the desktop's
  // programs for the type of the first selected asset's file, on the
  // commands of the range its list leaves free.
  static void fillOpenWithMenu(CUI_Menu* menu, void* window);
  const std::vector<DesktopProgram>& desktopPrograms() const { return m_desktopPrograms; }
  static void fillPrintWithMenu(CUI_Menu* menu, void* window);
  // Commands 35 (changed files) and 36 (every file): records updated from their files.
  long updateSelectedRecords(long mode);
  // Runs `run` on the selected records of each of their catalogs with that
  // catalog's environment (its default one, or the set the user picks for
  // `purpose` when the catalogs ask for one); nothing runs when one
  // catalog's environment cannot be had. The sum of the runs.
  long runWithCatalogEnvironments(long purpose,
                                  const std::function<long(CSelectionHelper&, CAppEnv*, long)>& run);
  // Commands 100-103.
  long checkOutSelectedAssets();
  long undoCheckOutSelectedAssets();
  long checkInSelectedAssets();
  long showHistoryOfSelectedAssets();
  // The text command 103 shows.
  CXString historyText();
  // Commands 57 and 514-516.
  long optimizeSelectedThumbnails();
  long rotateSelectedThumbnails(long turn);
  // Command 77: references made again; a missing file is looked for in the
  // folders of the selected folder categories.
  long updateAssetReferences();
  // Commands 1120 (the asset-action preferences) and 1121-1219 (the action
  // of the menu item's name).
  long runAssetAction(long command);
  // Menu 346: the user's asset actions by name, then item 1120.
  static void fillAssetActionMenu(CUI_Menu* menu, void* window);
  // Command 303: one catalog the user picks leaves the window.
  long closeChosenCatalog();
  long removeCatalog(int32_t catalogId);
  // A catalog collection's catalog joins the window (unless it shows it
  // already), with that collection's records as rows.
  long addServerCatalogs(CCatalogCollection* records);
  // After the selection's records changed: the cache forgotten, the list redrawn.
  void redrawChangedRecords();
  // Menus 350 (enterprise, from 1220) and 351 (from 1420): the saved named
  // queries by name, then the files of the query folder from the range's
  // middle (1319, 1519); a chosen one is run on the window's collection.
  void fillQueryMenu(CUI_Menu* menu, bool enterprise);
  static void fillEnterpriseQueryMenu(CUI_Menu* menu, void* window);
  static void fillStandardQueryMenu(CUI_Menu* menu, void* window);
  long runQueryMenuCommand(long command);
  // Runs a saved query (named) or a query file of the query folder given by
  // its name; queries in the query language only. 1 when it ran.
  long runQueryFromFile(const std::string& name, bool named);
  // Finds records with one query per catalog (in the collection's order) and shows them.
  long findRecords(const std::vector<qcore::Query>& queries);

 private:
  // A new window over related records that were opened; the failure reported.
  long openRelatedWindow(const qcore::Status& opened, CRelatedRecords& related);

  CCatalogView& m_window;
  long m_bulkRemovals = 0;
  CApplicationList m_openWithList{1100, 1109};
  std::vector<DesktopProgram> m_desktopPrograms;  // menu 94's, from command m_desktopFirst on
  long m_desktopFirst = 0;
  CApplicationList m_printWithList{1110, 1119};
};
