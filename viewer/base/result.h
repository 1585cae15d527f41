#pragma once
// The viewer's 16-bit result codes. Every fallible operation returns one; 0 is
// success, negative values are errors, and the document reader adds a few
// positive codes of its own. Callers test only these 16 bits.

#include <cstdint>

using Result = int16_t;

constexpr Result resOk = 0;
constexpr Result resBadStream = -10;        // no stream or an unusable path
constexpr Result resSameFile = -11;         // source and destination are one file
constexpr Result resWriteError = -12;       // write error, or cannot open for writing
constexpr Result resReadError = -13;        // read error, or cannot open for reading
constexpr Result resEndOfFile = -14;        // end of data (also the normal end of a list)
constexpr Result resSeekError = -15;        // seek or position error
constexpr Result resFileMissing = -16;      // missing and may not be created, or not deletable
constexpr Result resCannotCreate = -18;     // cannot be created or opened read/write
constexpr Result resNotAFile = -19;         // a folder, named pipe or device where a file was named
constexpr Result resDestinationExists = -21;
constexpr Result resOutOfMemory = -50;
constexpr Result resCancelled = -60;        // the user cancelled a long read
// User-interface failures, -65 down to -74; each has the message string
// 10500 + |code|.
constexpr Result resUiFirst = -65;
constexpr Result resResourceMissing = -65;  // no string, icon or bitmap resource of that id
constexpr Result resFontError = -67;        // a font cannot be measured, listed or converted
constexpr Result resMenuError = -68;        // "A problem with a menu has occured."
constexpr Result resDialogGone = -69;       // the dialog's window no longer exists
constexpr Result resUnavailable = -70;      // no menu, a missing list argument, or a kind without that part
constexpr Result resDialogStackFull = -71;  // "A problem with the dialog stack has occured."
constexpr Result resInvalidValue = -72;     // "Invalid value."
constexpr Result resControlError = -73;     // "A problem with an input control has occured."
constexpr Result resPrinterProblem = -74;   // "A communication problem with the printer has occured."
constexpr Result resUiLast = -74;
constexpr Result resBadArgument = -127;     // a required record is missing
constexpr Result resHeaderMismatch = 140;   // a header layout does not match
constexpr Result resNoFormat = 142;         // no layout or format recognised
constexpr Result resUnknownTag = 143;       // unknown record tag or unrepairable table

// Returns the result of `expr` from the calling function when it is not resOk.
#define RES_TRY(expr)                                        \
  do {                                                       \
    if (const Result resTry_ = (expr); resTry_ != resOk)     \
      return resTry_;                                        \
  } while (0)

// The same, handing the result to `onError` (a callable giving the value to
// return), for a function that undoes its partial work on failure.
#define RES_TRY_ELSE(expr, onError)                          \
  do {                                                       \
    if (const Result resTry_ = (expr); resTry_ != resOk)     \
      return onError(resTry_);                               \
  } while (0)
