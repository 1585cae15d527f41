#pragma once
// Drawing: a canvas over a device context with its own origin, fonts and text
// traits, and the shapes that draw rectangles, regions and text on a canvas.

#include <memory>

#include "platform/orvik/ui/ui_geometry.h"
#include "platform/orvik/xstring.h"
#include "platform/win32/types.h"

class CP_Font;

// A device context to draw on; coordinates are the pane's local ones (the
// canvas's origin is where local (0,0) lies on the device).
class CP_Canvas {
 public:
  CP_Canvas() = default;
  explicit CP_Canvas(HDC dc, bool ownsDC = false) : m_dc(dc), m_ownsDC(ownsDC) {}
  CP_Canvas(const CP_Canvas&) = delete;
  CP_Canvas& operator=(const CP_Canvas&) = delete;
  virtual ~CP_Canvas();

  HDC GetDC() const { return m_dc; }
  void SetDC(HDC dc, bool ownsDC = false);
  bool IsValid() const { return m_dc != nullptr; }

  void SetOrigin(const CP_Point& deviceOrigin);
  CP_Point GetOrigin() const { return m_origin; }
  // Limits drawing to `localRect` (device pixels outside it stay untouched).
  void SetClipRect(const CP_Rect& localRect);
  void ClearClip();

  void SetForegroundColor(const CP_RGBColor& color) { m_foreground = color; }
  void SetBackgroundColor(const CP_RGBColor& color) { m_background = color; }
  const CP_RGBColor& GetForegroundColor() const { return m_foreground; }
  const CP_RGBColor& GetBackgroundColor() const { return m_background; }

  void FillRect(const CP_Rect& r, const CP_RGBColor& color);
  void FillRect(const CP_Rect& r) { FillRect(r, m_foreground); }
  void EraseRect(const CP_Rect& r) { FillRect(r, m_background); }
  void FrameRect(const CP_Rect& r, const CP_RGBColor& color);
  void FrameRect(const CP_Rect& r) { FrameRect(r, m_foreground); }
  void FillPattern(const CP_Rect& r, const struct CP_Pattern& pattern);
  void DrawLine(const CP_Point& from, const CP_Point& to);
  // Text with its top-left corner at `where`, in the selected font and the
  // foreground colour, with a transparent background.
  void DrawText(const CP_Point& where, const CXString& text);
  CP_Size MeasureText(const CXString& text);

  HRGN MakeDeviceRegion(const CP_Rect& localRect) const;

 private:
  HDC m_dc = nullptr;
  bool m_ownsDC = false;
  CP_Point m_origin;
  CP_RGBColor m_foreground = CP_RGB_BLACK;
  CP_RGBColor m_background = CP_RGB_WHITE;
};

// Saves a canvas's drawing state and its colours for a scope.
class CP_CanvasPrep {
 public:
  explicit CP_CanvasPrep(CP_Canvas* canvas);
  ~CP_CanvasPrep();
  CP_CanvasPrep(const CP_CanvasPrep&) = delete;
  CP_CanvasPrep& operator=(const CP_CanvasPrep&) = delete;

 private:
  CP_Canvas* m_canvas;
  int m_saved = 0;
  CP_RGBColor m_foreground, m_background;
  CP_Point m_origin;
};

// A canvas over an off-screen bitmap, to draw once and copy.
class CP_OffscreenPortCanvas : public CP_Canvas {
 public:
  CP_OffscreenPortCanvas(const CP_Size& size, HDC compatibleWith = nullptr);
  ~CP_OffscreenPortCanvas() override;
  const CP_Size& GetSize() const { return m_size; }
  // Copies `source` (local to this canvas) to `destination` on `target`.
  bool CopyImage(CP_Canvas* target, const CP_Rect& source, const CP_Point& destination);

 private:
  CP_Size m_size;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_oldBitmap = nullptr;
};

enum : long { kCP_FontBold = 1, kCP_FontItalic = 2, kCP_FontUnderline = 4 };

class CP_Font {
 public:
  CP_Font() = default;
  CP_Font(const CXString& name, long pointSize, long style = 0) : m_name(name), m_pointSize(pointSize), m_style(style) {}
  CP_Font(const CP_Font& other) : m_name(other.m_name), m_pointSize(other.m_pointSize), m_style(other.m_style) {}
  CP_Font& operator=(const CP_Font& other);
  ~CP_Font();

  void SetName(const CXString& name);
  void SetSize(long pointSize);
  void SetNameAndSize(const CXString& name, long pointSize);
  void SetStyle(long style);
  const CXString& GetName() const { return m_name; }
  long GetPointSize() const { return m_pointSize; }
  long GetStyle() const { return m_style; }
  // Line height in pixels (ascent + descent + leading).
  long Height();
  // Selects this font into the canvas's device context.
  void UseInCanvas(CP_Canvas* canvas);
  HFONT GetHFONT();

 private:
  CXString m_name = "DejaVu Sans";
  long m_pointSize = 9;
  long m_style = 0;
  HFONT m_font = nullptr;
};

void Init_CP_Font(CP_Font& font, const CXString& name, long pointSize, long style = 0);
// The small system font: the user interface's own, 8 points.
void Init_SmallSystem_CP_Font(CP_Font& font);
void Use_SmallSystem_CP_Font(CP_Canvas* canvas);
// The colour of selected items.
CP_RGBColor GetSelectionColor();

struct CP_TextTrait {
  CP_Font font;
  CP_RGBColor color = CP_RGB_BLACK;
  long alignment = 0;  // 0 left, 1 centre, 2 right
  void UseInCanvas(CP_Canvas* canvas);
};

struct CP_StringMetrics {
  long width = 0;
  long ascent = 0;
  long descent = 0;
  long leading = 0;
};
// Measures `text` in the font selected into `canvas` (the small system font
// when `canvas` is null).
CP_StringMetrics GetStringMetrics(CP_Canvas* canvas, const CXString& text);

struct CP_ImgShape_Rect {
  static void Erase(CP_Canvas* canvas, const CP_Rect& r);
  static void Fill(CP_Canvas* canvas, const CP_Rect& r);
  static void Frame(CP_Canvas* canvas, const CP_Rect& r);
};

struct CP_ImgShape_Region {
  static void Fill(CP_Canvas* canvas, const CP_Region& region);
  static void Frame(CP_Canvas* canvas, const CP_Region& region);
};

// Text alignment and DrawTrunc's flags.
enum : long {
  kCP_AlignLeft = 0,
  kCP_AlignCenter = 1,
  kCP_AlignRight = 2,
  kCP_TextVCenter = 2,     // centre the line vertically in the rectangle
  kCP_TruncMiddle = 4,     // leave out the middle of the text, not its end
};

struct CP_ImgShape_Text {
  // Draws `text` in `r`, broken into lines at line breaks and between words.
  static void Draw(CP_Canvas* canvas, const CXString& text, const CP_Rect& r, long alignment = kCP_AlignLeft);
  static void Draw_Unicode(CP_Canvas* canvas, const char16_t* text, const CP_Rect& r, long alignment = kCP_AlignLeft) {
    Draw(canvas, CXString(text), r, alignment);
  }
  // One line, clipped to `r`.
  static void DrawSingleLine(CP_Canvas* canvas, const CXString& text, const CP_Rect& r, long alignment = kCP_AlignLeft);
  // One line that fits `r`: shortened with "..." when too wide. Returns true
  // when the text had to be shortened.
  static bool DrawTrunc(CP_Canvas* canvas, const CXString& text, const CP_Rect& r, long alignment = kCP_AlignLeft,
                        long flags = 0);
  static bool DrawTrunc_Unicode(CP_Canvas* canvas, const char16_t* text, const CP_Rect& r, long alignment = kCP_AlignLeft,
                                long flags = 0) {
    return DrawTrunc(canvas, CXString(text), r, alignment, flags);
  }
  // The text DrawTrunc would draw in `width` pixels.
  static CXString TruncateToWidth(CP_Canvas* canvas, const CXString& text, long width, long flags = 0);
};

// Cursors by the framework's numbers (the standard ones: 32512 arrow, 32514 wait).
class CP_Cursor {
 public:
  enum : long { kArrow = 32512, kIBeam = 32513, kWait = 32514, kCross = 32515, kHand = 32649 };
  static void Set(long id);
  static void SetArrow() { Set(kArrow); }
  static void SetWatch() { Set(kWait); }
  static long GetCurrentID() { return s_current; }

 private:
  static long s_current;
};

void CP_Beep();
// True while the key (a Win32 virtual key) is held down.
bool CP_IsKeyDown(int virtualKey);
