#pragma once
// Operations on the selected rows of a record list: the working list of the
// selected records, and what is done to them and their files on the native
// file store (open, show in its folder, copy, move, remove from the catalog,
// delete, export, update). Each operation checks the user's right in the
// record's catalog, goes on past a record that fails, and collects the
// failures into one list.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/orvik/error_state.h"
#include "platform/qcore/check_outs.h"
#include "platform/qcore/super_collection.h"

class CQuorvelSession;
class CAppEnv;

class CSelectionHelper {
 public:
  // Opens a file (or a folder) with the desktop's application for it.
  using Launcher = std::function<bool(const std::string& path)>;

  // The selection is the given rows of the collection (all rows when null).
  CSelectionHelper(CQuorvelSession* session, CSuperCollection* collection, const std::vector<long>* rows, long flags,
                   void* asset = nullptr);
  // The selection is these records, in this order.
  CSelectionHelper(CQuorvelSession* session, std::vector<RecordKey> records, long flags);

  // The selected records into *out; their number.
  long CreateWorkingList(std::vector<RecordKey>* out) const;
  static void DisposeWorkingList(std::vector<RecordKey>* list) { list->clear(); }
  // Nonzero while any operation of a selection helper runs.
  static long IsSelectionHelperRunning() { return running_ > 0 ? 1 : 0; }

  // The files of the records (those that name one), in selection order.
  std::vector<std::string> SelectedAssetFiles();
  // Each gives the number of records it handled.
  long OpenSelectedAssets();
  long RevealSelectedAssets();
  // Copies the files into a folder; a file of the same name there is kept
  // and reported, never overwritten.
  long CopySelectedAssets(const std::string& folder);
  // The selected assets' pictures written into `folder` as files of a kind
  // (kPicturePNG, kPictureJPEG, kPictureTIFF of content_provider.h), named
  // as the asset with the kind's extension; an existing file is not replaced.
  // The paths of the files made go to *made when given.
  long ConvertSelectedAssets(const std::string& folder, int kind, std::vector<std::string>* made = nullptr);
  // Moves the files into a folder and points the records at their new place.
  long MoveSelectedAssets(const std::string& folder);
  // Takes the records out of their catalogs; the files stay.
  long RemoveSelectedAssetTags();
  // Takes the records out and deletes their files.
  long DeleteSelectedAssetTags();
  // Writes the records' field values as tab-separated UTF-8 text, one line a
  // record after a line of field names (pictures, sounds and binary fields
  // are left out; tabs and line ends inside values are written as spaces).
  long ExportSelectedAssetTags(const std::string& path);
  // Catalogs the records' files again with an application environment:
  // mode 0 only the files whose size or modification time differ from what
  // the record holds, mode 1 every file.
  long UpdateSelectedAssetTags(CAppEnv* env, long mode = 1);
  // Starts a program with the records' files as its arguments, one argument
  // a path, in the selection's order (no shell). Without a program each file
  // is opened by the desktop's application for it; printing without one
  // hands the files to the print spooler (lp).
  long OpenSelectedAssetsWithApp(const std::string* program);
  long PrintSelectedAssetsWithApp(const std::string* program);
  // Starts the command lines `commands` makes of the records' files (each
  // argument as it stands, no shell); the number of files when all started.
  using CommandLines = std::function<std::vector<std::vector<std::string>>(const std::vector<std::string>& files)>;
  long OpenSelectedAssetsWithCommands(const CommandLines& commands);
  // The user checks the records out (right "$CheckoutAssets"): until they
  // check them in or undo the check-out nobody else may change them.
  long CheckOutSelectedAssets();
  long UndoCheckOutSelectedAssets();
  // Updates each record the user holds from its file, then ends the check-out.
  long CheckInSelectedAssets(CAppEnv* env);
  // The history of each selected record, oldest event first.
  struct RecordHistory {
    RecordKey key;
    std::string name;
    std::vector<qcore::HistoryEntry> events;
  };
  long GetHistoryOfSelectedAssets(std::vector<RecordHistory>* out);
  // Turns the records' thumbnails clockwise by `turn` quarter turns (1-3).
  long RotateSelectedThumbnails(long turn);
  // Brings each thumbnail to the catalog's thumbnail size at most (larger
  // ones are scaled down) and stores it in its smallest form.
  long OptimizeSelectedThumbnails();
  // Each record's reference is made again from its file: a file that is no
  // longer at its place is looked for by name in the folders of `folders`
  // (folder categories' directories); records whose file is found nowhere
  // are reported.
  long UpdateSelectedAssetReferences(const std::vector<std::string>& folders);
  // Runs the named asset action of the preferences (a program and its
  // arguments) on the records' files.
  long AssetActionForSelectedAssets(const std::string& name);
  // The same on files of the caller's choice.
  long AssetActionForFiles(const std::string& name, const std::vector<std::string>& files);
  // Transforms the records' JPEG files losslessly in place (the operation by
  // its number, see jpeg_transform.h); a record the user may not change, or
  // whose file is no JPEG, is left alone and reported.
  long TransformSelectedOriginalJPEGs(long operation);
  // Hands the records' files to the desktop's mail program as attachments of
  // one new message (xdg-email, started with an argument list, no shell).
  long MailSelectedAssets();

  const std::vector<uerError>& getErrors() const { return errors_; }
  long getFlags() const { return flags_; }
  static void setLauncher(Launcher launcher);

 private:
  struct Running;
  bool allowed(const RecordKey& key, const char* right);
  // The right, and no other user holds the record checked out.
  bool mayChange(const RecordKey& key, const char* right = "$ModifyRecords");
  std::string login() const;
  // Starts argv[0] found on PATH; false (reported) when it cannot start.
  bool spawn(const std::vector<std::string>& argv, bool wait);
  std::vector<std::string> selectedFiles();
  bool fileChanged(const RecordKey& key, const std::string& path);
  template <class Change>
  long changeThumbnails(Change change);
  std::string filePath(const RecordKey& key);
  // RemoveSelectedAssetTags, and with `withFiles` DeleteSelectedAssetTags.
  long removeSelected(bool withFiles);
  void report(const std::string& text);

  CQuorvelSession* session_;
  CSuperCollection* collection_;
  std::vector<RecordKey> selection_;
  long flags_;
  std::vector<uerError> errors_;
  static std::atomic<int> running_;
};
