// The readers of old documents' identity blocks, link records and view
// tables, fed with arbitrary bytes: the first byte chooses the reader.
#include <cstddef>
#include <cstdint>

#include "viewer/base/memory.h"
#include "viewer/model/model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  Handle block = nullptr;
  if (memNewHandleFromPtr(data + 1, &block, static_cast<uint32_t>(size - 1)) != resOk) return 0;
  switch (data[0] % 4) {
    case 0: {
      Handle identity = nullptr;
      if (objReadIdentityData(block, &identity, 1) == resOk) {
        Handle copy = nullptr;
        if (objDuplicateIdentity(identity, &copy) == resOk) objFreeIdentity(copy);
        objFreeIdentity(identity);
      }
      break;
    }
    case 1: {
      Handle table = nullptr;
      if (objConvertOldViewTable(block, &table) == resOk) memDisposeHandle(table);
      break;
    }
    case 2: {
      Handle line = objAllocate(ObjKindPolyline, 0);
      if (line && objNewIdentityBlock(&objRecord(line)->identity) == resOk)
        objAttachLinkData(line, data + 1, size - 1);
      objDisposeObject(&line, nullptr, false);
      break;
    }
    default:
      objCountSizedRecords(block);
      break;
  }
  memDisposeHandle(block);
  return 0;
}
