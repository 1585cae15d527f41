#include "application/catalog/record_clipboard.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "application/catalog/catalog_view.h"
#include "application/catalog/cataloging.h"
#include "application/base/drag_blocks.h"
#include "application/catalog/record_list.h"
#include "application/base/start_state.h"
#include "application/catalog/catalog_windows.h"
#include "platform/orvik/app_folders.h"
#include "platform/orvik/error_state.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/record_copy.h"
#include "platform/qcore/selection_helper.h"
#include "platform/win32/controls/clipboard_api.h"
#include "platform/win32/kernel/memory.h"

namespace {

constexpr size_t kEntrySize = 8;
constexpr size_t kTailSize = 8;

void putLE32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
uint32_t getLE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

UINT recordIdFormat() {
  CApplicationHost* app = getApplicationHost();
  return app && app->recordIDClipboardFormat() ? app->recordIDClipboardFormat()
                                               : RegisterClipboardFormatA("CF_Q6_RECORD_ID");
}

// The bytes of a clipboard format, while the clipboard is open.
bool clipboardBytes(UINT format, std::vector<uint8_t>* out) {
  HANDLE data = GetClipboardData(format);
  if (!data) return false;
  const auto* p = static_cast<const uint8_t*>(GlobalLock(data));
  if (!p) return false;
  out->assign(p, p + GlobalSize(data));
  GlobalUnlock(data);
  return true;
}

// The records of a block copied into one catalog of the window, in order; the
// first record that cannot be copied ends the paste (the ones before stay).
long pasteRecordReferences(CCatalogView* window, const std::vector<uint8_t>& block) {
  uint32_t token = 0, serial = 0;
  std::vector<RecordKey> records;
  if (!readRecordIdBlock(block.data(), block.size(), &token, &serial, &records) || token != dragBlockToken())
    return 0;
  CCatalogWindows* windows = CCatalogWindows::ofApplication();
  CCatalogView* source = nullptr;
  if (!windows || !windows->findCatalogWindowBySerial(static_cast<long>(serial), &source)) return 0;
  long index = -1;
  CSuperCollection* own = window->getCollection();
  if (!own || !window->chooseAssetHandlingSet(1, 0, 0, &index, nullptr, nullptr)) return 0;
  const CCatalogCollection* target = own->getIndCatalog(index);
  if (!target) return 0;
  const int32_t targetId = target->getCatalogID();
  // Pasting makes records: the right is asked of the catalog they go to.
  if (!window->permissions().canCreateRecords(targetId, 1)) {
    uerNoError_func(kErrComponent, 0, 0, 0, "CatalogView", __LINE__);
    return 0;
  }
  qcore::Catalog* to = qcore::CatalogHub::instance().catalog(targetId);
  if (!to) return 0;
  long pasted = 0;
  for (const RecordKey& r : records) {
    // Only records of the source window's catalogs are read.
    if (!source->getCollection() || !source->getCollection()->getCatalogByID(r.catalogId)) break;
    qcore::Catalog* from = qcore::CatalogHub::instance().catalog(r.catalogId);
    if (!from) break;
    int32_t copy = 0;
    {
      qcore::CatalogLock lockFrom(r.catalogId);
      qcore::CatalogLock lockTo(targetId);
      if (!qcore::qcCopyRecord(*from, r.recordId, *to, &copy)) break;
    }
    if (own->getAssetTagPosition(targetId, copy) < 0) own->addAssetTagByID(targetId, copy);
    ++pasted;
  }
  return pasted == static_cast<long>(records.size()) ? 1 : 0;
}

UINT recordExportFormat() {
  CApplicationHost* app = getApplicationHost();
  return app && app->recordExportClipboardFormat() ? app->recordExportClipboardFormat()
                                                   : RegisterClipboardFormatA("CF_Q6_RECORD_EXPORT");
}

// Puts one block on the clipboard in place of what it held.
bool putOnClipboard(UINT format, const std::vector<uint8_t>& block) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, block.size());
  if (!memory) {
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, "CatalogView", __LINE__);
    return false;
  }
  if (void* p = GlobalLock(memory)) {
    std::memcpy(p, block.data(), block.size());
    GlobalUnlock(memory);
  }
  if (!OpenClipboard(nullptr)) {
    GlobalFree(memory);
    return false;
  }
  EmptyClipboard();
  const bool set = SetClipboardData(format, memory) != nullptr;
  if (!set) GlobalFree(memory);
  CloseClipboard();
  return set;
}

// A cut's export read into the window; the file goes once it was pasted.
long pasteRecordExport(CCatalogView* window, const std::vector<uint8_t>& block) {
  const auto end = std::find(block.begin(), block.end(), uint8_t{0});
  const std::string path(block.begin(), end);
  const std::filesystem::path folder = cutRecordsFolder();
  // Only the files of our cuts are read and removed.
  if (path.empty() || std::filesystem::path(path).parent_path() != folder) return 0;
  const long made = window->commands().importRecords(&path);
  if (made > 0) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    OpenClipboard(nullptr);
    EmptyClipboard();
    CloseClipboard();
  }
  return made > 0 ? 1 : 0;
}

// Files on the clipboard are cataloged into the catalog the user chooses.
long pasteAssets(CCatalogView* window, const std::vector<uint8_t>& hdrop) {
  std::vector<std::string> files = droppedAssetPaths(&hdrop, nullptr);
  if (files.empty()) return 0;
  long index = -1;
  CXString set;
  CSuperCollection* own = window->getCollection();
  if (!own || !window->chooseAssetHandlingSet(1, 0, 1, &index, &set, nullptr)) return 0;
  const CCatalogCollection* target = own->getIndCatalog(index);
  if (!target) return 0;
  return window->startCataloging(&files, &set, target->getCatalogID(), -1, -1);
}

}  // namespace

std::vector<uint8_t> makeRecordIdBlock(uint32_t token, uint32_t windowSerial, const std::vector<RecordKey>& records) {
  std::vector<uint8_t> out;
  out.reserve(records.size() * kEntrySize + kTailSize);
  for (const RecordKey& r : records) {
    putLE32(out, static_cast<uint32_t>(r.catalogId));
    putLE32(out, static_cast<uint32_t>(r.recordId));
  }
  putLE32(out, token);
  putLE32(out, windowSerial);
  return out;
}

bool readRecordIdBlock(const uint8_t* data, size_t size, uint32_t* token, uint32_t* windowSerial,
                       std::vector<RecordKey>* records) {
  if (!data || size < kEntrySize + kTailSize || (size - kTailSize) % kEntrySize != 0) return false;
  const size_t n = (size - kTailSize) / kEntrySize;
  records->clear();
  for (size_t i = 0; i < n; ++i)
    records->push_back({static_cast<int32_t>(getLE32(data + i * kEntrySize)),
                        static_cast<int32_t>(getLE32(data + i * kEntrySize + 4))});
  *token = getLE32(data + n * kEntrySize);
  *windowSerial = getLE32(data + n * kEntrySize + 4);
  return true;
}

std::string cutRecordsFolder() { return ospGetAppDataDir() + "/Cut Records"; }

long cutRecords(CCatalogView* window) {
  if (!window || window->countSelected() == 0 || !window->permissions().canDeleteRecords()) return 0;
  std::error_code ec;
  std::filesystem::create_directories(cutRecordsFolder(), ec);
  static std::atomic<long> cuts{0};
  const std::string file = cutRecordsFolder() + "/cut-" + std::to_string(time(nullptr)) + "-" +
                           std::to_string(getpid()) + "-" + std::to_string(++cuts) + ".cre";
  uerBeginCollectingErrors();
  const bool exported = window->commands().exportRecordsToFile(file, 1) != 0;
  if (exported) window->commands().deleteSelectedRecords();
  std::vector<uint8_t> block(file.begin(), file.end());
  block.push_back(0);
  if (exported) {
    putOnClipboard(recordExportFormat(), block);
  } else if (OpenClipboard(nullptr)) {
    EmptyClipboard();
    CloseClipboard();
  }
  uerEndCollectingErrors(true);
  return exported ? 1 : 0;
}

long copyRecords(CCatalogView* window) {
  CRecordList* list = window ? window->getRecordList() : nullptr;
  CSuperCollection* collection = window ? window->getCollection() : nullptr;
  if (!list || !collection) return 0;
  std::vector<RecordKey> records;
  for (long row : list->GetSelectedRows()) {
    RecordKey key;
    if (collection->getIndAssetTag(row, &key)) records.push_back(key);
  }
  if (records.empty()) return 0;  // the clipboard stays as it was
  const std::vector<uint8_t> block =
      makeRecordIdBlock(dragBlockToken(), static_cast<uint32_t>(window->getSerial()), records);
  return putOnClipboard(recordIdFormat(), block) ? 1 : 0;
}

bool canPaste(CCatalogView* window) {
  if (!window || !window->permissions().canShowAdministrationMenu(1, 0, 0)) return false;
  return IsClipboardFormatAvailable(recordIdFormat()) || IsClipboardFormatAvailable(recordExportFormat()) ||
         IsClipboardFormatAvailable(CF_HDROP);
}

long pasteFromClipboard(CCatalogView* window) {
  if (!window || !OpenClipboard(nullptr)) return 0;
  std::vector<uint8_t> block, cut, files;
  const bool references = clipboardBytes(recordIdFormat(), &block);
  const bool exported = !references && clipboardBytes(recordExportFormat(), &cut);
  const bool hdrop = !references && !exported && clipboardBytes(CF_HDROP, &files);
  CloseClipboard();
  if (references) return pasteRecordReferences(window, block);
  if (exported) return pasteRecordExport(window, cut);
  if (hdrop) return pasteAssets(window, files);
  return 0;
}
