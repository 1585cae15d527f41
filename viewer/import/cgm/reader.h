#pragma once
// The CGM reader: the record that holds the whole state of one read, the
// format sniffer, the import entry and the element loop. The reader decodes
// binary (ISO 8632-3) and clear-text (ISO 8632-4) metafiles element by
// element into a CgmParameterRecord; an interpreter installed with
// cgmSetInterpreter turns the records into drawing objects. Without one the
// loop decodes only, which the listing tool and the benchmarks use.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/types.h"
#include "viewer/base/filestream.h"
#include "viewer/base/result.h"
#include "viewer/import/cgm/record.h"

enum CgmEncoding : uint16_t { CgmBinary = 1, CgmClearText = 2 };

// The format code of CGM in the opener's format table.
constexpr uint16_t kFileFormatCgm = 2;

// Results of the CGM reader beyond the viewer's common codes.
constexpr Result resCgmEndOfParameters = 601;  // the element is reported, the read goes on
constexpr Result resCgmCharacterEncoded = 144;  // ISO 8632-2 file, refused
constexpr Result resCgmNotCgm = 145;            // the file is not a CGM at all

// Which element groups are imported: bit n set imports group n.
using CgmElementMask = uint32_t;
constexpr CgmElementMask kCgmAllElements = 0xFFFFFFFFu;

struct CgmImportOptions {
  uint16_t firstWord = 0;
  uint8_t backgroundMode = 16;
  uint8_t optionByte1 = 0;
  float scaleFactor = 1.0f;
  uint8_t optionByte2 = 1;
  uint8_t importPatterns = 1;
  uint8_t revertBitOrder = 0;
  uint8_t cellArrays = 0;
  CgmElementMask elementMask = kCgmAllElements;
  uint32_t version1Interpretation = 2;
  int16_t pictureNumber = 0;
  int16_t convertQuestionMark = 0;
  float textScale = 1.0f;
  int16_t lineCap = 0;
  int16_t lineJoin = 0;
  uint32_t frameMode = 1;
  uint16_t scalingMode = 0;
  uint16_t maxTextLength = 0;
};

struct CgmReader;

// The application's copy, which the import copies into every reader.
CgmImportOptions& cgmApplicationOptions();
// Resets options to their defaults: background mode 16, scale factor 1.0,
// patterns imported, every element group, version-1 interpretation 2, the
// first picture, text scale 1.0, cap and join 0. The application's copy is
// set up so at start-up; an import with kCgmSetupDefaults resets a reader's
// copy.
void cgmInitAttributeState(CgmImportOptions* options);
void cgmInitAttributeState(CgmReader* reader);

// Reader states.
enum CgmReaderState : uint32_t {
  CgmStateOutside = 1,
  CgmStateMetafile = 4,
  CgmStateDefaults = 8,
  CgmStatePicture = 64,
  CgmStatePictureBody = 128,
  CgmStateAfterPicture = 2,
};

// VDC precision as the metafile defaults give it, and as current.
struct CgmVdcPrecision {
  uint32_t integerBits = 16;
  int32_t integerMin = -32767, integerMax = 32767;
  uint32_t realForm = 1;  // 1 fixed, 0 floating
  uint32_t wholeBits = 16, fractionBits = 16;
  double realMin = 0.0, realMax = 1.0;
  uint16_t digits = 4;
};

// A text format of the FONT LIST: name, font id, style, metrics at 96 points.
struct CgmTextFormat {
  char16_t name[64] = {};
  uint16_t fontId = 65535;
  uint16_t style = 0;
  float metrics[8] = {};
};

struct CgmReader;
struct CgmInterpretation;
// Interprets the element just decoded; installed by the interpretation.
using CgmInterpreter = Result (*)(CgmReader* reader, int16_t cls, int16_t id);
// Receives one protocol line (8-bit text).
using CgmProtocolSink = void (*)(void* context, const char* line);

struct CgmReader {
  CgmImportOptions options;
  // Document binding.
  HWND window = nullptr;
  FileStream* stream = nullptr;
  int64_t fileLength = 0;
  CgmElementMask savedMask = kCgmAllElements;
  // Producer flags.
  uint16_t ownProducer = 0;
  uint16_t layerPerPicture = 1;
  int32_t ownProducerVersion = -1;
  uint8_t interCap = 0;
  uint16_t secondProducer = 1;
  bool denebaProducer = false;
  bool imageMarkProducer = false;
  bool transparentCellProducer = false;  // "PIP/", "WebCGM", "ATA GRAPHICS"

  // The file's bytes and the read position in them.
  std::vector<uint8_t> file;
  size_t filePos = 0;

  // The decoded element: its record, the raw parameter data of a binary
  // element or the text of a clear-text one, the parameter length, the read
  // position and what is left of an open METAFILE DEFAULTS REPLACEMENT.
  CgmParameterRecord record;
  std::vector<uint8_t> params;
  size_t paramLength = 0;
  size_t paramPos = 0;
  bool paramPadded = false;  // the last byte of paramLength pads an odd length
  int64_t defaultsLeft = 0;
  bool defaultsOpen = false;

  double vdcMultiplier = 1.0;
  uint16_t encoding = CgmBinary;
  std::u16string description;

  // Metafile state.
  int16_t metafileVersion = 1;
  uint16_t vdcType = 1;  // 1 integer, 2 real
  uint32_t elementCoding = 1, textCoding = 1;  // 1 code page, 3 UTF-8, 4 UTF-16
  CgmVdcPrecision defaultVdc, vdc;
  uint32_t integerBits = 16;
  int32_t integerMin = -32767, integerMax = 32767;
  uint16_t realForm = 1;
  uint32_t realWholeBits = 16, realFractionBits = 16;
  double realMin = -32767.0, realMax = 32767.0;
  uint16_t realDigits = 4;
  uint16_t colourModel = 1;
  uint16_t maxColourIndex = 255;
  uint16_t indexBits = 16, nameBits = 16, colourBits = 8, colourIndexBits = 8;
  uint16_t colourSelection = 0, defaultColourSelection = 0;
  uint16_t valueExtentMin[4] = {0, 0, 0, 0};
  uint16_t valueExtentMax[4] = {255, 255, 255, 255};
  // Specification modes: interior style, line width, marker size, edge width.
  uint16_t defaultModes[4] = {0, 1, 1, 1};
  uint16_t modes[4] = {0, 1, 1, 1};
  uint16_t viewportMode = 0;
  double nominalLineWidth = 0.1, nominalEdgeWidth = 0.1, nominalMarkerSize = 1.5;
  int16_t pictureCounter = 0;
  int16_t colourEntriesInUse = 2;

  uint32_t state = CgmStateOutside;
  uint16_t aspectFlags[18] = {};
  std::vector<CgmTextFormat> textFormats;

  // Structure-only reading: only the elements that carry the structures are
  // interpreted; the foreign-content flag tells that others were met.
  uint16_t structureOnly = 0;
  uint16_t foreignContent = 0;

  uint16_t interpretThis = 1;
  uint16_t utf16Swap = 1;

  // The file stopped inside an element; the last element read.
  bool incomplete = false;
  int16_t lastClass = 0, lastId = 0;
  int32_t skipCount = 0;

  // The interpretation's own state, made when it first needs it.
  std::shared_ptr<CgmInterpretation> interpretation;
  CgmInterpreter interpreter = nullptr;
  CgmProtocolSink protocol = nullptr;
  void* protocolContext = nullptr;
};

// Reader set-up and release; -50 when memory is short.
Result cgmNewReader(CgmReader** out, uint16_t encoding);
void cgmFreeReader(CgmReader* reader);
// Gives the reader the bytes to read.
void cgmSetReaderData(CgmReader* reader, const uint8_t* data, size_t size);

// The encoding of the first bytes of a file: 1 binary, 2 clear text, 3
// character-encoded (ISO 8632-2), -1 none. Fewer bytes than the caller
// looked at (a short file) are no error.
int cgmDetectEncoding(const uint8_t* data, size_t size);
// For the opener: sets the format to CGM and answers whether the file is one
// (either encoding, or character-encoded, which the import then refuses).
bool cgmSniffFormat(FileStream* stream, uint16_t* format);

// Where an import takes its options from: the application's copy (with what
// the conversion settings file gives), or the defaults (cgmInitAttributeState),
// for documents the program did not open in a window of its own.
enum CgmImportSetup : uint8_t { kCgmSetupApplication = 0, kCgmSetupDefaults = 1 };

// The import entry: reads the file into the document of the window. Clear-text
// numbers always read with '.' as their decimal separator.
Result cgmImportFile(HWND window, FileStream* stream, CgmImportSetup setup);
Result cgmRunImport(CgmReader* reader);
Result cgmReadElements(CgmReader* reader);
Result cgmReadElement(CgmReader* reader, int16_t* cls, int16_t* id);

// The interpretation installs itself here; null decodes only.
void cgmSetInterpreter(CgmInterpreter interpreter);
// Where the protocol lines of an import go (the conversion log).
void cgmSetProtocolSink(CgmProtocolSink sink, void* context);

bool cgmElementAllowed(const CgmReader* reader, int16_t cls, int16_t id);

// The text of the message of a refused character-encoded file.
const char* cgmCharacterEncodedMessage();

// Keeps the reader's decoding state (precisions, modes, codings, producer)
// in step with the element just decoded. The loop calls it for every element
// before the interpreter, so that decoding alone reads the file right.
void cgmTrackDecodingState(CgmReader* reader, int16_t cls, int16_t id);

// Element names for protocol and listing ("LINE", "1/18" when none).
std::string cgmElementName(int16_t cls, int16_t id);
