#pragma once
// Colours, fonts, brushes, bitmaps and the drawing canvas.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "classes/classes.h"
#include "rtl/saturate.h"
#include "sys/sys.h"

// 0x00BBGGRR, as the classic colour type stores it. Values with the top byte
// 0x80 name system colours, resolved by the backend.
using TColor = uint32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNavy = 0x800000;
constexpr TColor clBtnFace = 0x8000000F;
constexpr TColor clWindow = 0x80000005;
constexpr TColor clWindowText = 0x80000008;
constexpr TColor RGB(uint8_t r, uint8_t g, uint8_t b) { return TColor(r) | TColor(g) << 8 | TColor(b) << 16; }
constexpr uint8_t GetRValue(TColor c) { return uint8_t(c); }
constexpr uint8_t GetGValue(TColor c) { return uint8_t(c >> 8); }
constexpr uint8_t GetBValue(TColor c) { return uint8_t(c >> 16); }

// Font styles as a small set.
enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;

constexpr int DEFAULT_CHARSET = 1;
constexpr int SHIFTJIS_CHARSET = 128;

// The screen resolution the layouts were designed at.
constexpr int ScreenPixelsPerInch = 96;
// A screen of more dots per inch (a high-resolution one) shows every window
// larger by PPI / 96, in steps of a quarter (24 dots per inch), up to four
// times. The form layer keeps the layouts' units; a backend turns them into
// the pixels of the window's PPI as it places and draws, and back again for
// what the user does.
constexpr int MaxPixelsPerInch = 4 * ScreenPixelsPerInch;
// Value in the layouts' units as pixels at PPI, rounded half away from zero
// (MulDiv(Value, PPI, 96)).
int ScaleToPPI(int value, int ppi) noexcept;
// Pixels at PPI in the layouts' units, rounded the same way.
int ScaleFromPPI(int pixels, int ppi) noexcept;
// The PPI of a scale factor (1.5 gives 144): rounded to the nearest quarter
// and held to 1 to 4 times the design's. Anything else (a NaN) gives 96.
int PPIForScale(double scale) noexcept;

class TFont {
public:
  const AnsiString& Name() const noexcept { return FName; }
  void SetName(const AnsiString& v) { FName = v; Changed(); }
  // Height in pixels; negative values give the character height (the usual
  // form), positive ones the cell height.
  int Height() const noexcept { return FHeight; }
  void SetHeight(int v) { FHeight = v; Changed(); }
  // Size in points at 96 dots per inch, derived from Height.
  int Size() const noexcept;
  void SetSize(int points);
  TFontStyles Style() const noexcept { return FStyle; }
  void SetStyle(TFontStyles v) { FStyle = v; Changed(); }
  TColor Color() const noexcept { return FColor; }
  void SetColor(TColor v) { FColor = v; Changed(); }
  int Charset() const noexcept { return FCharset; }
  void SetCharset(int v) { FCharset = v; Changed(); }
  // Pixel height of the characters, whatever the sign of Height.
  int PixelHeight() const noexcept { return FHeight < 0 ? -FHeight : FHeight; }

  // Copies every attribute; notifies once.
  void Assign(const TFont& other);
  bool operator==(const TFont& o) const noexcept {
    return FName == o.FName && FHeight == o.FHeight && FStyle == o.FStyle && FColor == o.FColor && FCharset == o.FCharset;
  }

  // Called after any attribute changed (the owner pushes it to its peer).
  std::function<void()> OnChange;

private:
  void Changed() { if (OnChange) OnChange(); }
  AnsiString FName = "ＭＳ Ｐゴシック";
  int FHeight = -12;
  TFontStyles FStyle = 0;
  TColor FColor = clWindowText;
  int FCharset = DEFAULT_CHARSET;
};

enum class TBrushStyle { bsSolid, bsClear };

class TBrush {
public:
  TColor Color() const noexcept { return FColor; }
  void SetColor(TColor v) { FColor = v; FStyle = TBrushStyle::bsSolid; }
  TBrushStyle Style() const noexcept { return FStyle; }
  void SetStyle(TBrushStyle v) { FStyle = v; }

private:
  TColor FColor = clWhite;
  TBrushStyle FStyle = TBrushStyle::bsSolid;
};

struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const noexcept { return SubSat(Right, Left); }
  int Height() const noexcept { return SubSat(Bottom, Top); }
  bool operator==(const TRect&) const = default;
};
inline TRect Rect(int l, int t, int r, int b) { return TRect{l, t, r, b}; }
// A rectangle in the layouts' units as pixels at PPI, edge by edge, so that
// controls that touch in the layout still touch on the screen.
TRect ScaleRectToPPI(const TRect& r, int ppi) noexcept;
// Where a window of Width x Height goes: centred over Owner (when it has a
// size), else over Screen, and kept inside Screen.
TRect CentredOver(const TRect& owner, int width, int height, const TRect& screen);

// A picture in memory: 24-bit pixels plus what the file said about its
// colours (bits per pixel, palette size), decoded from a BMP file.
class TBitmap {
public:
  int Width() const noexcept { return FWidth; }
  int Height() const noexcept { return FHeight; }
  int BitsPerPixel() const noexcept { return FBitsPerPixel; }
  int PaletteSize() const noexcept { return FPaletteSize; }
  bool Empty() const noexcept { return FWidth == 0 || FHeight == 0; }
  // Pixel (x, y) from the top left, as TColor.
  TColor Pixel(int x, int y) const;
  const std::vector<TColor>& Pixels() const noexcept { return FPixels; }
  void SetSize(int width, int height, TColor fill = clWhite);
  void SetPixel(int x, int y, TColor c);

  // Decodes an uncompressed Windows BMP of 1, 4, 8, 24 or 32 bits.
  // Raises EInvalidGraphic (an Exception) for anything else.
  void LoadFromMemory(std::string_view bytes);
  void LoadFromFile(const AnsiString& fileName);

  // Changes with every change of the pixels and differs between bitmaps
  // (a copy keeps it until one of the two changes): a backend that keeps a
  // converted copy of the picture knows by it when the copy is stale.
  uint64_t ChangeStamp() const noexcept { return FChangeStamp; }

  // The same picture drawn for a screen of PPI dots per inch, PPI / 96
  // times as wide and high (a 300 x 200 picture's copy for 192 is 600 x
  // 400), so that a high-resolution screen shows it sharp rather than
  // enlarged. A change of the pixels drops the copies.
  void AddResolution(int ppi, const TBitmap& picture);
  // What to draw at PPI: the copy for the least PPI at or above it, else the
  // copy for the largest; the picture itself when it has no copies or PPI
  // is the design's.
  const TBitmap& ForPPI(int ppi) const noexcept;

private:
  friend TBitmap Resampled(const TBitmap& source, const TRect& sourceRect, int width, int height);
  static uint64_t NewChangeStamp() noexcept;
  void Changed() noexcept;

  int FWidth = 0, FHeight = 0, FBitsPerPixel = 24, FPaletteSize = 0;
  std::vector<TColor> FPixels;
  uint64_t FChangeStamp = NewChangeStamp();
  std::vector<std::pair<int, std::shared_ptr<const TBitmap>>> FResolutions;  // by PPI, ascending
};

// The part SourceRect of Source (clipped to it) brought to Width x Height:
// each pixel the mean of the source pixels it covers when it shrinks, drawn
// between its four nearest when it grows. A backend draws the result 1:1.
TBitmap Resampled(const TBitmap& source, const TRect& sourceRect, int width, int height);

class EInvalidGraphic : public Exception { using Exception::Exception; };

class TCanvas;

// What a backend does for one canvas. The canvas passes its current font,
// brush and background mode with each call.
class TCanvasPeer {
public:
  virtual ~TCanvasPeer() = default;
  virtual void CopyRect(const TRect& dest, const TBitmap& source, const TRect& sourceRect) = 0;
  virtual void TextOut(int x, int y, const AnsiString& text, const TFont& font, const TBrush& brush,
                       int bkMode) = 0;
  virtual void FillRect(const TRect& rect, const TBrush& brush) = 0;
};

// A drawing surface. A paint box's canvas draws on the screen through the
// backend's peer; a bitmap's canvas only serves as a source for CopyRect.
// The canvas is its own device context for sys::SetBkMode.
class TCanvas : public sys::DeviceContext {
public:
  TCanvas() = default;
  explicit TCanvas(TBitmap* bitmap) : FBitmap(bitmap) {}

  TFont* Font() noexcept { return &FFont; }
  TBrush* Brush() noexcept { return &FBrush; }
  sys::HDC Handle() noexcept { return this; }
  TBitmap* Bitmap() const noexcept { return FBitmap; }

  void CopyRect(const TRect& dest, TCanvas* source, const TRect& sourceRect);
  void TextOut(int x, int y, const AnsiString& text);
  void FillRect(const TRect& rect);

  // The background mode: TRANSPARENT leaves the background between the
  // strokes of text; OPAQUE fills it with the brush colour.
  int SetBkMode(int mode) override;
  int BkMode() const noexcept { return FBkMode; }

  void SetPeer(std::unique_ptr<TCanvasPeer> peer) { FPeer = std::move(peer); }
  TCanvasPeer* Peer() const noexcept { return FPeer.get(); }

private:
  TFont FFont;
  TBrush FBrush;
  TBitmap* FBitmap = nullptr;
  int FBkMode = sys::OPAQUE;
  std::unique_ptr<TCanvasPeer> FPeer;
};
