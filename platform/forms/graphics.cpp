/*
 * Holds the arithmetic and pixel work behind the drawing types: scaling between layout units and
 * screen pixels, font sizes, bitmap decoding and resampling, and the canvas calls that go on to a
 * backend. A bitmap is filled by SetSize or by a loader, and whatever alters its pixels ends in
 * Changed, which gives it a new stamp and drops its high-resolution copies. A canvas draws nothing
 * itself: it passes its current font, brush and background mode to its peer, and does nothing
 * while it has none.
 */
#include "forms/graphics.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "classes/fileutil.h"

// The product is taken in 64 bits so that a large value cannot overflow before ClampToInt. Half
// the divisor is added away from zero because integer division truncates: 5 at 144 is (720 + 48) /
// 96 = 8, and -5 gives -8.
int ScaleToPPI(int value, int ppi) noexcept {
  const int64_t scaled = int64_t{value} * ppi;
  const int64_t half = ScreenPixelsPerInch / 2;
  return ClampToInt(scaled >= 0 ? (scaled + half) / ScreenPixelsPerInch : (scaled - half) / ScreenPixelsPerInch);
}

int ScaleFromPPI(int pixels, int ppi) noexcept {
  // Keeps the division below from dividing by zero; the value then passes through unscaled.
  if (ppi <= 0) return pixels;
  const int64_t scaled = int64_t{pixels} * ScreenPixelsPerInch;
  const int64_t half = ppi / 2;
  return ClampToInt(scaled >= 0 ? (scaled + half) / ppi : (scaled - half) / ppi);
}

int PPIForScale(double scale) noexcept {
  // Written as a negated comparison so that a NaN, for which every comparison is false, lands here
  // too and never reaches the cast to int.
  if (!(scale >= 1.0)) return ScreenPixelsPerInch;
  if (scale >= 4.0) return MaxPixelsPerInch;
  // Counts quarters, rounded: 1.1 gives 4.9, cut to 4, so 96; 1.13 gives 5.02, cut to 5, so 120.
  const int quarters = static_cast<int>(scale * 4.0 + 0.5);
  return quarters * ScreenPixelsPerInch / 4;
}

TRect ScaleRectToPPI(const TRect& r, int ppi) noexcept {
  return TRect{ScaleToPPI(r.Left, ppi), ScaleToPPI(r.Top, ppi), ScaleToPPI(r.Right, ppi), ScaleToPPI(r.Bottom, ppi)};
}

TRect CentredOver(const TRect& owner, int width, int height, const TRect& screen) {
  const TRect& over = owner.Width() > 0 && owner.Height() > 0 ? owner : screen;
  int x = over.Left + (over.Width() - width) / 2;
  int y = over.Top + (over.Height() - height) / 2;
  // The left and top limits are applied last, so they win when the window is larger than the
  // screen: a width of 1000 on a screen from 0 to 800 gives min(x, -200), then 0, which keeps the
  // top left corner in view.
  x = std::max(screen.Left, std::min(x, screen.Right - width));
  y = std::max(screen.Top, std::min(y, screen.Bottom - height));
  return TRect{x, y, x + width, y + height};
}

int TFont::Size() const noexcept {
  // Points = pixels * 72 / 96, rounded; a negative Height is the usual form.
  const int px = PixelHeight();
  // The default Height of -12 gives (864 + 48) / 96 = 9 points.
  return (px * 72 + ScreenPixelsPerInch / 2) / ScreenPixelsPerInch;
}

void TFont::SetSize(int points) {
  // Height = -points * 96 / 72, rounded as MulDiv does.
  const int px = (points * ScreenPixelsPerInch * 2 + 72) / (72 * 2);
  // Stored as a negative height, the character height, so Size reads the same points back for
  // usual sizes: 9 becomes -12, and that reads as 9 again.
  SetHeight(-px);
}

// Writes the fields directly, since each setter would call OnChange by itself. OnChange is left
// out of the copy: it belongs to the owner of this font, not of the other.
void TFont::Assign(const TFont& other) {
  FName = other.FName;
  FHeight = other.FHeight;
  FStyle = other.FStyle;
  FColor = other.FColor;
  FCharset = other.FCharset;
  Changed();
}

// One counter serves all bitmaps, so two separate changes cannot yield the same stamp; it is
// atomic so that this also holds across threads.
uint64_t TBitmap::NewChangeStamp() noexcept {
  static std::atomic<uint64_t> last{0};
  return ++last;
}

// Every method that alters pixels or size must end here, or a backend would go on drawing its
// stale converted copy and ForPPI would return copies of the old picture.
void TBitmap::Changed() noexcept {
  FChangeStamp = NewChangeStamp();
  FResolutions.clear();
}

void TBitmap::AddResolution(int ppi, const TBitmap& picture) {
  // Copies at or below the design resolution would never be chosen, as ForPPI returns the picture
  // itself there.
  if (ppi <= ScreenPixelsPerInch || picture.Empty()) return;
  auto copy = std::make_shared<TBitmap>(picture);
  // A copy carries no copies of its own, so the list stays one level deep.
  copy->FResolutions.clear();
  // Finds the first entry not below ppi, which keeps the list ascending as ForPPI needs; an entry
  // for the same ppi is replaced.
  auto at = FResolutions.begin();
  while (at != FResolutions.end() && at->first < ppi) ++at;
  if (at != FResolutions.end() && at->first == ppi) at->second = std::move(copy);
  else FResolutions.emplace(at, ppi, std::move(copy));
}

// With copies for 144 and 192, a request for 120 gets the 144 one and a request for 240 the 192
// one. The reference lasts only until this bitmap changes or the copy is replaced.
const TBitmap& TBitmap::ForPPI(int ppi) const noexcept {
  if (ppi <= ScreenPixelsPerInch || FResolutions.empty()) return *this;
  for (const auto& [at, picture] : FResolutions)
    if (at >= ppi) return *picture;
  return *FResolutions.back().second;
}

TColor TBitmap::Pixel(int x, int y) const {
  // Reading outside the picture gives black, while SetPixel ignores such a position.
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return clBlack;
  return FPixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(FWidth) + static_cast<std::size_t>(x)];
}

// Discards the old pixels rather than keeping the part that still fits. Zero is allowed and leaves
// an empty bitmap.
void TBitmap::SetSize(int width, int height, TColor fill) {
  if (width < 0 || height < 0) throw EInvalidGraphic("画像の大きさが無効です");
  FWidth = width;
  FHeight = height;
  FPixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
  Changed();
}

void TBitmap::SetPixel(int x, int y, TColor c) {
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return;
  FPixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(FWidth) + static_cast<std::size_t>(x)] = c;
  // Each single pixel takes a new stamp and drops the copies, so call AddResolution after the
  // drawing is finished.
  Changed();
}

namespace {

// Puts the little-endian value together byte by byte, so neither alignment nor the machine's byte
// order matters.
uint32_t U16(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t U32(const unsigned char* p) { return U16(p) | U16(p + 2) << 16; }

[[noreturn]] void Bad(const char* why) { throw EInvalidGraphic(AnsiString("ビットマップ画像が正しくありません（") + why + "）"); }

}  // namespace

// Decodes into local variables and sets the members only at the end, so input that is refused
// leaves the bitmap as it was.
void TBitmap::LoadFromMemory(std::string_view bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  // 54 bytes are the 14-byte file header and the smallest info header accepted, 40 bytes; the
  // fixed offsets read below all lie within them.
  if (size < 54 || data[0] != 'B' || data[1] != 'M') Bad("BMP 形式ではありません");
  const uint32_t pixelOffset = U32(data + 10);
  const uint32_t headerSize = U32(data + 14);
  if (headerSize < 40 || 14 + std::size_t{headerSize} > size) Bad("ヘッダが壊れています");
  const int32_t width = static_cast<int32_t>(U32(data + 18));
  const int32_t rawHeight = static_cast<int32_t>(U32(data + 22));
  const uint32_t bits = U16(data + 28);
  const uint32_t compression = U32(data + 30);
  uint32_t colorsUsed = U32(data + 46);
  // INT32_MIN has no positive counterpart, so it must be refused before the height is negated.
  if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN || width > 16384) Bad("大きさが無効です");
  const bool topDown = rawHeight < 0;
  const int32_t height = topDown ? -rawHeight : rawHeight;
  if (height > 16384) Bad("大きさが無効です");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) Bad("色数に対応していません");
  if (compression != 0 && !(compression == 3 && bits == 32)) Bad("圧縮形式に対応していません");

  std::vector<TColor> palette;
  if (bits <= 8) {
    const uint32_t maxColors = 1u << bits;
    // Zero stands for a full palette, and a larger count than the depth can index is cut to it.
    if (colorsUsed == 0 || colorsUsed > maxColors) colorsUsed = maxColors;
    const std::size_t paletteAt = 14 + std::size_t{headerSize};
    if (paletteAt + std::size_t{colorsUsed} * 4 > size) Bad("パレットが壊れています");
    for (uint32_t i = 0; i < colorsUsed; ++i) {
      const unsigned char* q = data + paletteAt + std::size_t{i} * 4;
      // Palette entries take four bytes, in the order blue, green, red, unused.
      palette.push_back(RGB(q[2], q[1], q[0]));
    }
  }
  // Rows are padded to four bytes: 10 pixels of 24 bits are 240 bits, so (240 + 31) / 32 = 8
  // words, or 32 bytes.
  const std::size_t stride = ((std::size_t(width) * bits + 31) / 32) * 4;
  // The offset is tested first because the unsigned subtraction after it would wrap round.
  if (pixelOffset > size || stride * std::size_t(height) > size - pixelOffset) Bad("画素データが足りません");

  std::vector<TColor> pixels(std::size_t(width) * std::size_t(height));
  for (int32_t row = 0; row < height; ++row) {
    const unsigned char* line = data + pixelOffset + stride * std::size_t(row);
    // A positive height means the rows are stored bottom up: with 3 rows, the first in the file is
    // y = 2.
    const int32_t y = topDown ? row : height - 1 - row;
    TColor* out = pixels.data() + std::size_t(y) * std::size_t(width);
    for (int32_t x = 0; x < width; ++x) {
      TColor c = clBlack;
      if (bits == 24 || bits == 32) {
        const unsigned char* q = line + std::size_t(x) * (bits / 8);
        c = RGB(q[2], q[1], q[0]);
      } else {
        const std::size_t bitPos = std::size_t(x) * bits;
        const unsigned byte = line[bitPos / 8];
        // The leftmost pixel sits in the highest bits. With 4 bits, x = 0 shifts by 4 and x = 1 by
        // 0; with 1 bit, x = 10 reads byte 1 shifted by 5.
        const unsigned index = (byte >> (8 - bits - bitPos % 8)) & ((1u << bits) - 1);
        c = index < palette.size() ? palette[index] : clBlack;
      }
      out[x] = c;
    }
  }
  FWidth = width;
  FHeight = height;
  FBitsPerPixel = static_cast<int>(bits);
  FPaletteSize = static_cast<int>(palette.size());
  FPixels = std::move(pixels);
  Changed();
}

namespace {

// One channel of a colour as a value from 0 to 255.
int Channel(TColor c, int channel) { return static_cast<int>((c >> (8 * channel)) & 0xFF); }

}  // namespace

TBitmap Resampled(const TBitmap& source, const TRect& sourceRect, int width, int height) {
  TBitmap out;
  const TRect src{std::max(0, sourceRect.Left), std::max(0, sourceRect.Top), std::min(source.Width(), sourceRect.Right),
                  std::min(source.Height(), sourceRect.Bottom)};
  // Nothing to draw or nothing left after clipping gives an empty bitmap, and keeps zero out of
  // the divisions below.
  if (width <= 0 || height <= 0 || src.Width() <= 0 || src.Height() <= 0) return out;
  // Source pixels per output pixel along each axis; above 1 the picture shrinks.
  const double sx = static_cast<double>(src.Width()) / width, sy = static_cast<double>(src.Height()) / height;
  std::vector<TColor> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double sum[3] = {0, 0, 0}, weight = 0;
      // One shrinking axis is enough to choose averaging; the other axis then covers a span of at
      // least one source pixel.
      if (sx > 1.0 || sy > 1.0) {
        // Shrinking: the mean over the source area the pixel covers, its
        // partly covered edge pixels counted by their share.
        const double x0 = src.Left + x * sx, x1 = x0 + std::max(sx, 1.0);
        const double y0 = src.Top + y * sy, y1 = y0 + std::max(sy, 1.0);
        for (int py = static_cast<int>(y0); py < y1 && py < src.Bottom; ++py) {
          // The covered share of this source row. Shrinking 3 pixels to 2 gives sx = 1.5, so
          // output pixel 1 spans 1.5 to 3 and counts source pixel 1 by half and pixel 2 in full.
          const double wy = std::min<double>(py + 1, y1) - std::max<double>(py, y0);
          for (int px = static_cast<int>(x0); px < x1 && px < src.Right; ++px) {
            const double w = wy * (std::min<double>(px + 1, x1) - std::max<double>(px, x0));
            const TColor c = source.Pixel(px, py);
            for (int ch = 0; ch < 3; ++ch) sum[ch] += w * Channel(c, ch);
            weight += w;
          }
        }
      } else {
        // Growing: between the four source pixels nearest the centre.
        const double cx = src.Left + (x + 0.5) * sx - 0.5, cy = src.Top + (y + 0.5) * sy - 0.5;
        // At the left and top edge the centre can be negative, such as -0.25; floor gives -1 where
        // a plain cast would give 0 and a negative share.
        const int x0 = static_cast<int>(std::floor(cx)), y0 = static_cast<int>(std::floor(cy));
        const double fx = cx - x0, fy = cy - y0;
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx) {
            // Neighbours beyond the clipped part repeat its edge pixel, so colours from outside
            // the source rectangle do not bleed in.
            const int px = std::clamp(x0 + dx, src.Left, src.Right - 1), py = std::clamp(y0 + dy, src.Top, src.Bottom - 1);
            const double w = (dx ? fx : 1 - fx) * (dy ? fy : 1 - fy);
            const TColor c = source.Pixel(px, py);
            for (int ch = 0; ch < 3; ++ch) sum[ch] += w * Channel(c, ch);
            weight += w;
          }
      }
      // Dividing by the weight gathered makes up for spans cut off at the edge; adding 0.5 rounds
      // to the nearest value.
      const auto mean = [&](int ch) { return static_cast<uint8_t>(std::clamp(sum[ch] / weight + 0.5, 0.0, 255.0)); };
      pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
          weight > 0 ? RGB(mean(0), mean(1), mean(2)) : clBlack;
    }
  }
  out.FWidth = width;
  out.FHeight = height;
  out.FPixels = std::move(pixels);
  out.Changed();
  return out;
}

void TBitmap::LoadFromFile(const AnsiString& fileName) {
  const std::vector<uint8_t> bytes = ReadWholeFile(fileName);
  // The view points into bytes, which outlives the call, and the decoder keeps its own pixels.
  LoadFromMemory(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The pixels come from the source canvas's bitmap, so a source without one draws nothing.
void TCanvas::CopyRect(const TRect& dest, TCanvas* source, const TRect& sourceRect) {
  if (!FPeer || !source || !source->Bitmap()) return;
  FPeer->CopyRect(dest, *source->Bitmap(), sourceRect);
}

void TCanvas::TextOut(int x, int y, const AnsiString& text) {
  if (FPeer) FPeer->TextOut(x, y, text, FFont, FBrush, FBkMode);
}

void TCanvas::FillRect(const TRect& rect) {
  if (FPeer) FPeer->FillRect(rect, FBrush);
}

// Returns the old mode so that the caller can put it back; the new one takes effect with the next
// TextOut.
int TCanvas::SetBkMode(int mode) {
  const int previous = FBkMode;
  FBkMode = mode;
  return previous;
}

