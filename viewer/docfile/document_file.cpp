// Whole native documents of versions 1280 and later.

#include "viewer/docfile/document_file.h"

#include <cstring>
#include <vector>

#include "viewer/base/strings16.h"
#include "viewer/base/globals.h"
#include "viewer/doc/doc_fonts.h"
#include "viewer/doc/document.h"
#include "viewer/docfile/body_old.h"
#include "viewer/docfile/body_v768.h"
#include "viewer/docfile/docpart.h"
#include "viewer/docfile/formats.h"
#include "viewer/docfile/header.h"
#include "viewer/docfile/objstream.h"
#include "viewer/model/bounds.h"
#include "viewer/model/dispose.h"
#include "viewer/model/layers.h"
#include "viewer/model/list.h"
#include "viewer/model/object.h"
#include "viewer/model/record.h"
#include "viewer/port/fontlist.h"

namespace {

// The layer-name list of every layer of the document.
Result allLayerNames(Handle layers, Handle* out) { return layBuildNameList(layers, out, 0); }

uint32_t entryCount(Handle list) {
  return list ? static_cast<uint32_t>(memGetHandleSize(list) / sizeof(LayerNameEntry)) : 0;
}

// The first entry of that name not yet taken: two layers of one name take
// two entries.
int32_t findEntry(Handle list, const char16_t* name, std::vector<bool>& taken) {
  const auto* e = list ? static_cast<const LayerNameEntry*>(list->data) : nullptr;
  for (uint32_t i = 0; i < entryCount(list); ++i)
    if (!taken[i] && wstrCompare(e[i].name, name) == 0) {
      taken[i] = true;
      return static_cast<int32_t>(i);
    }
  return -1;
}

// The layer records, in the order of the stream; each written layer's
// offset goes into its entry.
Result writeLayers(ObjectStreamState* st, Handle layers, Handle names) {
  if (!layers) return resOk;
  Handle last = objListLast(layers);
  std::vector<bool> taken(entryCount(names));
  ChainGuard guard;
  for (Handle h = last; h && guard.admit(h); h = objRecord(h)->previous) {
    const LayerObject* layer = objAs<LayerObject>(h);
    if (!layer || layer->base.kind != ObjKindLayer || objRecord(h)->state == 1) continue;
    const int32_t i = findEntry(names, layer->name, taken);
    if (i < 0) continue;
    int64_t at = 0;
    if (Result r = fsGetPosition(st->stream, &at); r != resOk) return r;
    static_cast<LayerNameEntry*>(names->data)[i].mark = static_cast<int32_t>(at);
    ++st->recordCount;
    if (Result r = dfileWriteObject(st, h); r != resOk) return r;
  }
  return resOk;
}

uint16_t optionWord(const DocumentHeader* h) {
  uint16_t options = h->wideNames;
  if (h->version < 1536 && h->writerVersion < 1282) options |= 0x100;
  if (h->headerWord != 0) options |= 0x200;
  return options;
}

void deleteList(Handle list) {
  Handle h = list;
  if (h) objDelete(&h, false, false, false);
}

// The stored block: a size and that many bytes, kept unchanged.
Result readStoredBlock(HWND document, FileStream* stream, const SectionDirectory* d, int64_t length) {
  if (!d->words[kDirStoredBlock]) return resOk;
  if (Result r = fsSetPosition(stream, 0, d->words[kDirStoredBlock]); r != resOk) return r;
  uint32_t size = 0;
  if (Result r = fsReadU32BE(stream, &size); r != resOk) return r == resEndOfFile ? resReadError : r;
  if (size > static_cast<uint64_t>(length) - d->words[kDirStoredBlock] - 4) return resReadError;
  Handle block = nullptr;
  if (Result r = memNewHandleClear(&block, size); r != resOk) return r;
  if (Result r = fsReadBytes(stream, block->data, static_cast<int32_t>(size)); r != resOk) {
    memDisposeHandle(block);
    return r == resEndOfFile ? resReadError : r;
  }
  docSetStoredBlock(document, block);
  return resOk;
}

Result readBody(HWND document, FileStream* stream, bool v1536, bool normaliseLayers) {
  Handle headerHandle = nullptr;
  if (!docGetHeader(document, &headerHandle) || !headerHandle) return resBadArgument;
  const DocumentHeader* header = memHandleAs<DocumentHeader>(headerHandle);
  int64_t length = 0;
  if (Result r = fsGetOpenFileLength(stream, &length); r != resOk) return r;
  const bool wide = header->wideNames & 1;
  SectionDirectory d{};
  if (Result r = dfileReadDocumentPart(document, stream, &d, false, wide, v1536, length); r != resOk) return r;
  if (Result r = fsSetPosition(stream, 0, d.words[kDirObjects]); r != resOk) return r;

  ObjectStreamState st{};
  dfileInitStreamState(&st, true);
  st.document = document;
  st.stream = stream;
  st.version = header->version;
  st.revision = header->writerVersion;
  st.threeD = header->variantFlag;
  st.options = optionWord(header);
  st.length = length;
  // Each object is measured as it is read, its children first, which is
  // what a measurement of the whole tree gives, unless the tree is nested
  // past what a measurement walks: it is measured whole below then.
  st.boundsLater = kBoundsAboveMeasuredDepth;
  Handle list = nullptr;
  Result r = dfileReadObjectStream(&st, &list);
  dfileFreeStreamState(&st);
  if (r == resEndOfFile) r = resOk;
  if (r != resOk) {
    deleteList(list);
    return r;
  }
  if (normaliseLayers) {
    Handle views = nullptr;
    docGetNamedViews(document, &views);
    layNormaliseLayerList(&list, views);
  }
  AttributeTableSet* tables = docTablesOf(document);
  if (list && st.deepestRead >= kMaxTreeDepth - 1) objListBounds(tables, list, kBoundsPlain);
  Handle old = nullptr;
  docGetLayerList(document, &old);
  docSetLayerList(document, list);
  deleteList(old);
  if (!layGetCurrent(document))
    if (Handle standard = layFindStandardLayer(document)) laySetCurrent(document, standard);
  SectionDirectory fonts{};
  if (Result f = dfileReadDocumentPart(document, stream, &fonts, true, wide, v1536, length); f != resOk) return f;
  return readStoredBlock(document, stream, &d, length);
}

Result importNative(HWND window, FileStream* stream, uint32_t) { return dfileOpenNativeDocument(window, stream, true); }

}  // namespace

Result dfileWriteObjectTree(FileStream* stream, HWND document, Handle layerNames, uint32_t version) {
  if (!stream || !docFromHandle(document)) return resBadArgument;
  Handle headerHandle = nullptr;
  docGetHeader(document, &headerHandle);
  if (!headerHandle) {
    if (Result r = dfileNewHeader(document, &headerHandle); r != resOk) return r;
    docSetHeader(document, headerHandle);
  } else if (Result r = dfileSetMagic(document, memHandleAs<DocumentHeader>(headerHandle)); r != resOk) {
    return r;
  }
  DocumentHeader* header = memHandleAs<DocumentHeader>(headerHandle);
  if (version == 0) version = header->version;
  const bool v1536 = version >= kVersionCurrent;

  Handle layers = nullptr;
  docGetLayerList(document, &layers);
  Handle names = nullptr;
  if (layerNames) {
    if (Result r = memDuplicateHandle(layerNames, &names); r != resOk) return r;
  } else if (Result r = allLayerNames(layers, &names); r != resOk) {
    return r;
  }
  // The fonts of the document's styles and formats (the layout of 1280
  // stores no formats), then those of the texts of the listed layers.
  FontList fonts = nullptr;
  tblCollectDocumentFonts(document, &fonts, v1536);
  layRegisterListedLayerFonts(layers, names, &fonts);

  SectionDirectory d{};
  Result r = dfileWriteHeader(stream, header, version);
  if (r == resOk) r = dfileStoreDocumentPart(document, stream, &d, names, fonts, header->wideNames, true, v1536);
  if (r == resOk) r = fsSetPosition(stream, 0, d.words[kDirObjects]);
  if (r == resOk) {
    ObjectStreamState st{};
    dfileInitStreamState(&st, true);
    st.document = document;
    st.stream = stream;
    st.version = version;
    st.threeD = header->variantFlag;
    st.options = header->wideNames ? kStreamWideStrings : 0;
    r = fsBeginBuffering(stream, kDocumentWriteBuffer, kBufferForWriting);
    if (r == resOk) {
      r = writeLayers(&st, layers, names);
      if (r == resOk) r = fsWriteU16BE(stream, TAG_END_OF_LIST);
      const Result flushed = fsFlushBuffer(stream);
      if (r == resOk) r = flushed;
      fsEndBuffering(stream);
    }
    dfileFreeStreamState(&st);
  }
  // The second pass completes the layer table with the layers' offsets.
  if (r == resOk) r = dfileStoreDocumentPart(document, stream, &d, names, fonts, header->wideNames, false, v1536);
  if (layerNames && r == resOk) std::memcpy(layerNames->data, names->data, memGetHandleSize(names));
  if (fonts) fntClearFontList(fonts);
  memDisposeHandle(names);
  return r;
}

Result dfileReadBodyV1280(HWND document, FileStream* stream, bool normaliseLayers) {
  return readBody(document, stream, false, normaliseLayers);
}

Result dfileReadBodyV1536(HWND document, FileStream* stream, bool normaliseLayers) {
  return readBody(document, stream, true, normaliseLayers);
}

Result dfileReadBody(HWND document, FileStream* stream, uint32_t version, bool normaliseLayers) {
  if (version >= 1536) return dfileReadBodyV1536(document, stream, normaliseLayers);
  if (version >= 1280) return dfileReadBodyV1280(document, stream, normaliseLayers);
  if (version >= 1024) return dfileReadBodyV1024(document, stream, normaliseLayers);
  if (version >= 768) return dfileReadBodyV768(document, stream, normaliseLayers);
  if (version >= 256) return dfileReadBodyOld(document, stream, version);
  return resHeaderMismatch;
}

Result dfileOpenNativeDocument(HWND document, FileStream* stream, bool normaliseLayers) {
  if (Result r = fsOpen(stream, kOpenRead, false); r != resOk) return r;
  int64_t length = 0;
  Result r = fsGetOpenFileLength(stream, &length);
  if (r == resOk) r = fsBeginBuffering(stream, length, kBufferWholeFileRead);
  if (r == resOk) {
    Handle header = nullptr;
    r = dfileReadHeader(stream, &header);
    if (r == resOk) {
      Handle old = nullptr;
      docGetHeader(document, &old);
      if (old) memDisposeHandle(old);
      docSetHeader(document, header);
      appSetFlagBits(kAppFlagReadingNative);
      r = dfileReadBody(document, stream, memHandleAs<DocumentHeader>(header)->version, normaliseLayers);
      appClearFlagBits(kAppFlagReadingNative);
    }
    fsEndBuffering(stream);
  }
  fsClose(stream);
  return r;
}

void dfileRegisterNativeReaders() {
  dfileRegisterFormat(kFormatNative1536, nullptr, importNative);
  dfileRegisterFormat(kFormatNative1280, nullptr, importNative);
  dfileRegisterFormat(kFormatNative1024, nullptr, importNative);
  dfileRegisterFormat(kFormatNative768, nullptr, importNative);
  dfileRegisterFormat(kFormatNativeOld, nullptr, importNative);
}
