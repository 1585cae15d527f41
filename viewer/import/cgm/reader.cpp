#include "viewer/import/cgm/reader.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "platform/win32/utf.h"
#include "viewer/base/lineends.h"
#include "viewer/doc/document.h"
#include "viewer/import/cgm/binary.h"
#include "viewer/import/cgm/cleanup.h"
#include "viewer/import/cgm/interpret.h"
#include "viewer/import/cgm/cleartext.h"
#include "viewer/import/cgm/fonts.h"
#include "viewer/import/common/conversion_log.h"
#include "viewer/links/view_links.h"
#include "viewer/model/neighbours.h"
#include "viewer/model/record.h"

namespace {

CgmInterpreter gInterpreter = nullptr;
CgmProtocolSink gSink = nullptr;
void* gSinkContext = nullptr;

constexpr int32_t kStrSkippedElement = 2535;
constexpr int32_t kStrFaultyElement = 2536;

// The element group bit of an element; -1 when it has none.
int elementBit(int16_t cls, int16_t id) {
  switch (cls) {
    case 0:
      if (id == 6 || id == 7) return 24;
      if (id == 8 || id == 9) return 25;
      if (id == 19 || id == 20) return 26;
      if (id == 13 || id == 14) return 29;
      if (id >= 21 && id <= 23) return 30;
      return -1;
    case 2: return id == 7 ? 27 : -1;
    case 3:
      if (id == 5 || id == 6) return 28;
      return id == 17 ? 29 : -1;
    case 4:
      if (id >= 1 && id <= 9) return id - 1;
      if (id >= 11 && id <= 20) return id - 2;
      if (id >= 22 && id <= 26) return id - 3;
      if (id == 28 || id == 29) return 26;
      return -1;
    case 8: return 24;
    case 9: return 30;
    default: return -1;
  }
}

std::string loadText(int32_t id, const char* fallback) {
  char16_t buffer[256];
  mdlLoadString(id, buffer);
  const std::string out = utfUtf16ToUtf8(buffer);
  return out.empty() ? fallback : out;
}

// One protocol line: to the conversion log, and to the sink when one is set.
void protocolLine(CgmReader* r, int32_t resource, const char* fallback, const char* values) {
  const std::string label = loadText(resource, fallback);
  char line[160];
  std::snprintf(line, sizeof line, "%-65s%s", label.c_str(), values);
  cfgLogMessage(0, line, 0, 1, 0);
  if (r->protocol) r->protocol(r->protocolContext, line);
}

bool contains(const std::u16string& text, const char* word) {
  const size_t n = std::strlen(word);
  for (size_t i = 0; i + n <= text.size(); ++i) {
    size_t k = 0;
    while (k < n && text[i + k] == static_cast<unsigned char>(word[k])) ++k;
    if (k == n) return true;
  }
  return false;
}

bool containsFolded(const std::u16string& text, const char* word) {
  std::u16string folded(text);
  for (char16_t& c : folded)
    if (c >= 'a' && c <= 'z') c = static_cast<char16_t>(c - 32);
  std::string w(word);
  for (char& c : w)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return contains(folded, w.c_str());
}

// The producer flags the decoders need, from the METAFILE DESCRIPTION.
void noteDescription(CgmReader* r, const std::u16string& text) {
  r->description = text.substr(0, 255);
  if (contains(text, "DyoDraw")) {
    r->ownProducer = 1;
    const std::u16string key = u"CGM Filter ";
    const size_t at = text.find(key);
    if (at != std::u16string::npos) {
      double v = 0, scale = 1;
      bool fraction = false;
      for (size_t k = at + key.size(); k < text.size(); ++k) {
        const char16_t c = text[k];
        if (c == '.' && !fraction) {
          fraction = true;
        } else if (c >= '0' && c <= '9') {
          if (fraction) scale /= 10;
          v = fraction ? v + (c - '0') * scale : v * 10 + (c - '0');
        } else {
          break;
        }
      }
      r->ownProducerVersion = static_cast<int32_t>(v * 100 + 0.5);
      if (r->ownProducerVersion >= 140) r->secondProducer = 0;
    }
  }
  if (contains(text, "InterCAP CGM version")) r->interCap = 1;
  r->denebaProducer = contains(text, "Deneba Software") && contains(text, "Canvas for");
  r->imageMarkProducer = containsFolded(text, "ImageMark Software Labs");
  r->transparentCellProducer = contains(text, "PIP/") || contains(text, "WebCGM") || contains(text, "ATA GRAPHICS");
}

}  // namespace

CgmImportOptions& cgmApplicationOptions() {
  static CgmImportOptions options;
  return options;
}

void cgmInitAttributeState(CgmImportOptions* options) { *options = CgmImportOptions{}; }

void cgmInitAttributeState(CgmReader* reader) { cgmInitAttributeState(&reader->options); }

void cgmSetInterpreter(CgmInterpreter interpreter) { gInterpreter = interpreter; }

void cgmSetProtocolSink(CgmProtocolSink sink, void* context) {
  gSink = sink;
  gSinkContext = context;
}

const char* cgmCharacterEncodedMessage() { return "Character-encoded CGM (ISO 8632-2) is not supported"; }

Result cgmNewReader(CgmReader** out, uint16_t encoding) {
  *out = nullptr;
  CgmReader* r = new (std::nothrow) CgmReader;
  if (!r) return resOutOfMemory;
  try {
    r->params.resize(32768);
    r->textFormats.resize(1);
  } catch (const std::bad_alloc&) {
    delete r;
    return resOutOfMemory;
  }
  r->encoding = encoding;
  if (encoding == CgmClearText) {
    r->realMin = -32767.0;
    r->realMax = 32767.0;
    r->realDigits = 4;
    r->integerMin = -32767;
    r->integerMax = 32767;
    r->defaultVdc.integerMin = -32767;
    r->defaultVdc.integerMax = 32767;
    r->defaultVdc.realMin = 0.0;
    r->defaultVdc.realMax = 1.0;
    r->defaultVdc.digits = 4;
  }
  r->vdc = r->defaultVdc;
  r->interpreter = gInterpreter;
  r->protocol = gSink;
  r->protocolContext = gSinkContext;
  *out = r;
  return resOk;
}

void cgmFreeReader(CgmReader* reader) { delete reader; }

void cgmSetReaderData(CgmReader* reader, const uint8_t* data, size_t size) {
  reader->file.assign(data, data + size);
  reader->filePos = 0;
  reader->fileLength = static_cast<int64_t>(size);
}

bool cgmElementAllowed(const CgmReader* reader, int16_t cls, int16_t id) {
  const int bit = elementBit(cls, id);
  return bit < 0 || (reader->options.elementMask >> bit) & 1u;
}

int cgmDetectEncoding(const uint8_t* data, size_t size) {
  if (size >= 2) {
    const uint16_t w = static_cast<uint16_t>(data[0] << 8 | data[1]);
    if ((w >> 12) == 0 && ((w >> 5) & 0x7F) == 1) return CgmBinary;
  }
  size_t i = 0;
  while (i < size && (data[i] == '\t' || data[i] == ' ' || data[i] == '\r' || data[i] == '\n')) ++i;
  // A character-encoded metafile opens with BEGIN METAFILE as 0x30 0x20.
  if (i + 1 < size && data[i] == 0x30 && data[i + 1] == 0x20) return 3;
  const char* word = "BEGMF";
  int matched = 0;
  for (; i < size && matched < 5; ++i) {
    char c = static_cast<char>(data[i]);
    if (c == '_') continue;
    if (c == ' ' || c == ';' || c == '/' || c == '\t') break;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c != word[matched]) break;
    ++matched;
  }
  return matched == 5 ? CgmClearText : -1;
}

bool cgmSniffFormat(FileStream* stream, uint16_t* format) {
  *format = kFileFormatCgm;
  // A file shorter than the 1023 bytes looked at is no error.
  int64_t length = 0;
  if (fsGetOpenFileLength(stream, &length) != resOk) return false;
  uint8_t head[1023];
  const int32_t n = length < static_cast<int64_t>(sizeof head) ? static_cast<int32_t>(length) : static_cast<int32_t>(sizeof head);
  if (n > 0 && fsReadAt(stream, head, n, 0) != resOk) return false;
  return cgmDetectEncoding(head, static_cast<size_t>(n)) > 0;
}

std::string cgmElementName(int16_t cls, int16_t id) {
  if (cls == 1 && id == 101) return "BEGMFDEFAULTS";
  if (cls == 1 && id == 102) return "ENDMFDEFAULTS";
  if (const char* k = cgmKeywordOf(cls, id)) return k;
  char b[16];
  std::snprintf(b, sizeof b, "%d/%d", cls, id);
  return b;
}

void cgmTrackDecodingState(CgmReader* r, int16_t cls, int16_t id) {
  const CgmParameterRecord& p = r->record;
  const bool clear = r->encoding == CgmClearText;
  const bool defaults = r->defaultsOpen || r->state == CgmStateDefaults;
  auto bits = [](int64_t v) { return static_cast<uint16_t>(v); };
  // Clear text gives the largest value where binary gives the bits.
  auto bitsOf = [](int64_t largest) -> uint16_t {
    uint16_t b = 8;
    while (b < 32 && (largest >> b) > 0) b = static_cast<uint16_t>(b + 8);
    return b;
  };
  switch (cls * 1000 + id) {
    case 1: r->state = CgmStateMetafile; break;
    case 2: r->state = CgmStateOutside; break;
    case 3:
      r->vdc = r->defaultVdc;
      r->colourSelection = r->defaultColourSelection;
      std::memcpy(r->modes, r->defaultModes, sizeof r->modes);
      ++r->pictureCounter;
      r->state = CgmStatePicture;
      break;
    case 4: r->state = CgmStatePictureBody; break;
    case 5: r->state = CgmStateAfterPicture; break;
    case 1001: r->metafileVersion = static_cast<int16_t>(p.integer(0)); break;
    case 1002: noteDescription(r, p.string(0)); break;
    case 1003:
      r->vdcType = p.integer(0) == 1 ? 2 : 1;
      break;
    case 1004:
      if (clear) {
        r->integerMin = static_cast<int32_t>(p.integer(0));
        r->integerMax = static_cast<int32_t>(p.integer(1));
      } else {
        r->integerBits = bits(p.integer(0));
      }
      break;
    case 1005:
      if (!clear) {
        r->realForm = p.integer(0) == 0 ? 0 : 1;
        r->realWholeBits = bits(p.integer(1));
        r->realFractionBits = bits(p.integer(2));
      }
      break;
    case 1006: r->indexBits = clear ? bitsOf(p.integer(1)) : bits(p.integer(0)); break;
    case 1007: r->colourBits = clear ? bitsOf(p.integer(0)) : bits(p.integer(0)); break;
    case 1008: r->colourIndexBits = clear ? bitsOf(p.integer(0)) : bits(p.integer(0)); break;
    case 1009: r->maxColourIndex = bits(p.integer(0)); break;
    case 1010:
      for (int k = 0, n = r->colourModel == 1 ? 3 : 4; k < n; ++k) {
        r->valueExtentMin[k] = bits(p.integer(static_cast<size_t>(k)));
        r->valueExtentMax[k] = bits(p.integer(static_cast<size_t>(k + n)));
      }
      break;
    case 1016: r->nameBits = clear ? bitsOf(p.integer(1)) : bits(p.integer(0)); break;
    case 1019: r->colourModel = bits(p.integer(0)); break;
    case 1101: r->state = CgmStateDefaults; break;
    case 1102: r->state = CgmStateMetafile; break;
    case 2002:
      r->colourSelection = bits(p.integer(0));
      if (defaults) r->defaultColourSelection = r->colourSelection;
      break;
    case 2003: case 2004: case 2005: case 2016: {
      const int slot = id == 16 ? 0 : id - 2;
      r->modes[slot] = bits(p.integer(0));
      if (defaults) r->defaultModes[slot] = r->modes[slot];
      break;
    }
    case 2009: r->viewportMode = bits(p.integer(0)); break;
    case 3001:
      if (!clear) r->vdc.integerBits = bits(p.integer(0));
      if (defaults) r->defaultVdc = r->vdc;
      break;
    case 3002:
      if (!clear) {
        r->vdc.realForm = p.integer(0) == 0 ? 0 : 1;
        r->vdc.wholeBits = bits(p.integer(1));
        r->vdc.fractionBits = bits(p.integer(2));
      }
      if (defaults) r->defaultVdc = r->vdc;
      break;
    case 5035:
      for (size_t k = 0; k < 18 && k < p.size(); ++k) r->aspectFlags[k] = bits(p.integer(k));
      break;
  }
  // Only the BEGIN METAFILE escape changes the coding of element strings.
  if (cls == 0 && id == 1 && p.data().size() == 4) r->elementCoding = p.data()[3] == 'I' ? 3 : 4;
}

Result cgmReadElement(CgmReader* reader, int16_t* cls, int16_t* id) {
  reader->interpretThis = 1;
  switch (reader->encoding) {
    case CgmBinary: return cgmDecodeBinaryElement(reader, cls, id);
    case CgmClearText: return cgmDecodeClearTextElement(reader, cls, id);
    default: return resOk;
  }
}

namespace {

// In binary encoding, the end of a defaults replacement comes from its byte
// count: the loop reports it as the element 1/102.
Result checkDefaultsEnd(CgmReader* r) {
  if (r->encoding != CgmBinary || !r->defaultsOpen || r->defaultsLeft >= 1) return resOk;
  r->defaultsOpen = false;
  r->record.clear();
  r->paramLength = r->paramPos = 0;
  cgmTrackDecodingState(r, 1, 102);
  return r->interpreter ? r->interpreter(r, 1, 102) : resOk;
}

}  // namespace

Result cgmReadElements(CgmReader* r) {
  int16_t cls = -1, id = -1;
  Result result = resOk;
  while (!(cls == 0 && id == 2)) {
    cls = id = 0;
    Result e = cgmReadElement(r, &cls, &id);
    r->lastClass = cls;
    r->lastId = id;
    if (e == resOk) {
      if (r->interpretThis) {
        cgmTrackDecodingState(r, cls, id);
        if (r->interpreter) e = r->interpreter(r, cls, id);
      } else if (cls != 0 || id != 0) {
        ++r->skipCount;
        char values[48];
        std::snprintf(values, sizeof values, "%3d%4d%6ld%5ld", cls, id, static_cast<long>(r->paramLength),
                      static_cast<long>(r->skipCount));
        protocolLine(r, kStrSkippedElement, "Skipped element (Class, No., Size, Count):", values);
      }
      if (e == resOk) e = checkDefaultsEnd(r);
    }
    if (e != resOk) {
      if (cls != 0 || id != 0) {
        char values[40];
        std::snprintf(values, sizeof values, "%3d%4d%6ld", cls, id, static_cast<long>(r->paramLength));
        protocolLine(r, kStrFaultyElement, "Faulty element (Class, No., Size):", values);
      }
      if (e == resCgmEndOfParameters) continue;
      result = e;
      break;
    }
  }
  return result == resOutOfMemory || result == resCancelled ? result : result == resEndOfFile ? resEndOfFile : resOk;
}

Result cgmRunImport(CgmReader* reader) {
  cgmInstallDefaultFontMap();
  cgmInitFontTable(reader);
  Result e = cgmReadElements(reader);
  if (e == resEndOfFile) e = resOk;
  // A read that stopped early keeps what it read.
  cgmFinishInterpretation(reader);
  if (e == resOk && reader->interpretation) cgmCleanUpImport(reader);
  // The bounds, the post-passes and the fitting step come with the
  // interpretation, which runs them after a successful read.
  return e;
}

Result cgmImportFile(HWND window, FileStream* stream, CgmImportSetup setup) {
  Result result = resOk;
  std::vector<uint8_t> bytes;
  int64_t length = 0;
  result = fsGetFileLength(stream, &length);
  if (result == resOk) result = fsOpen(stream, 0, false);
  if (result == resOk) {
    try {
      bytes.resize(static_cast<size_t>(length));
    } catch (const std::bad_alloc&) {
      result = resOutOfMemory;
    }
    if (result == resOk && length > 0 && length <= INT32_MAX)
      result = fsReadAt(stream, bytes.data(), static_cast<int32_t>(length), 0);
    else if (length > INT32_MAX)
      result = resOutOfMemory;
    fsClose(stream);
  }
  char16_t name[256] = {};
  fsGetFileName(stream, name);
  const std::string fileName = utfUtf16ToUtf8(name);
  if (result == resOk) {
    const int encoding = cgmDetectEncoding(bytes.data(), bytes.size() < 100 ? bytes.size() : 100);
    if (encoding == 3) {
      result = resCgmCharacterEncoded;
      if (gSink) gSink(gSinkContext, cgmCharacterEncodedMessage());
      objNoteError(result, cgmCharacterEncodedMessage());
    } else if (encoding < 0) {
      result = resCgmNotCgm;
      objNoteError(result, (fileName + " is not a CGM file").c_str());
    } else {
      // Importing into a document interprets the elements, whoever calls.
      if (!gInterpreter) cgmInstallInterpretation();
      CgmReader* reader = nullptr;
      result = cgmNewReader(&reader, static_cast<uint16_t>(encoding));
      if (result == resOk) {
        reader->options = cgmApplicationOptions();
        reader->window = window;
        reader->stream = stream;
        reader->file = std::move(bytes);
        reader->fileLength = length;
        cfgOpenConversionLog(stream, "CGM");
        // The mapping tables read with the log may have changed the options.
        reader->options = cgmApplicationOptions();
        if (setup == kCgmSetupDefaults) cgmInitAttributeState(reader);
        result = cgmRunImport(reader);
        cfgCloseConversionLog();
        if (result == resOk && reader->incomplete) {
          char context[400];
          std::snprintf(context, sizeof context, "%s read incompletely (class %d, id %d)", fileName.c_str(),
                        reader->lastClass, reader->lastId);
          objNoteError(resEndOfFile, context);
        }
        // Links that name the document's views become view links; the
        // filter's version 5.00 wrote them in a form that is made canonical.
        if (result == resOk && window) {
          const bool normalize = reader->ownProducer && reader->ownProducerVersion == 500;
          if (const Result e = layApplyNamedViews(window, normalize); e != resOk)
            objNoteError(e, "the links to named views could not be rewritten");
        }
        cgmFreeReader(reader);
      }
    }
  }
  if (window) docSetImportFlag(window, 1);
  return result;
}
