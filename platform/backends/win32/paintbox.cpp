// The form layer's background mode, taken before <windows.h> makes
// TRANSPARENT a macro.
#include "sys/sys.h"
namespace {
constexpr int kTransparentText = sys::TRANSPARENT;
}

#include "backends/win32/paintbox.h"

#include <algorithm>

#include "backends/win32/backend.h"
#include "rtl/unicode.h"

namespace win32 {

namespace {

// The canvas draws through the same peer; it must not own it.
struct TForward : TCanvasPeer {
  TPaintBoxPeer* to;
  explicit TForward(TPaintBoxPeer* t) : to(t) {}
  void CopyRect(const TRect& d, const TBitmap& s, const TRect& r) override { to->CopyRect(d, s, r); }
  void TextOut(int x, int y, const AnsiString& t, const TFont& f, const TBrush& b, int m) override {
    to->TextOut(x, y, t, f, b, m);
  }
  void FillRect(const TRect& r, const TBrush& b) override { to->FillRect(r, b); }
};

}  // namespace

TPaintBoxPeer::TPaintBoxPeer(TControl& control) : TDrawnPeer(control) {
  static_cast<TPaintBox&>(control).Canvas()->SetPeer(std::make_unique<TForward>(this));
}

TPaintBoxPeer::~TPaintBoxPeer() {
  // The old bitmap is selected back first, because GDI does not delete a bitmap that is still
  // selected into a DC.
  if (FMemDC) {
    ::SelectObject(FMemDC, FOldBitmap);
    ::DeleteObject(FBitmap);
    ::DeleteDC(FMemDC);
  }
}

// Make comes first, as ResizeBuffer takes its DC from FHwnd. Until the buffer exists the drawing
// methods return without effect.
void TPaintBoxPeer::Create(HWND form) {
  Make(WindowClassName(kPaintBoxClass).c_str(), L"", 0, 0, form);
  ResizeBuffer();
}

// The copy to the window comes before OnPaint, so what the handler draws on the canvas lands in
// the buffer and shows with a later paint.
void TPaintBoxPeer::Paint(HDC dc, const RECT& client) {
  if (FMemDC) ::BitBlt(dc, 0, 0, client.right, client.bottom, FMemDC, 0, 0, SRCCOPY);
  auto& box = static_cast<TPaintBox&>(FControl);
  if (box.OnPaint && Application) Application->Guard([&] { box.OnPaint(&box); });
}

void TPaintBoxPeer::Apply(TChange what) {
  TWinPeer::Apply(what);
  // Any bounds change, even a mere move, makes a new blank bitmap, so the earlier drawing is lost.
  if (what == TChange::Bounds) ResizeBuffer();
}

// The canvas's coordinates are the layouts' units; the buffer is in the
// pixels of the form's DPI. A picture is drawn from its copy for that
// resolution where it has one, brought to the size it takes there; the copy
// is kept while the timer draws the same part of it again and again.
void TPaintBoxPeer::CopyRect(const TRect& designDest, const TBitmap& source, const TRect& src) {
  if (!FMemDC || source.Empty()) return;
  const TRect dest = ScaleRectToPPI(designDest, PPI());
  const TRect part = ScaleRectToPPI(src, PPI());
  if (FSourceDib.first != &source || FSourceStamp != source.ChangeStamp() || FSourcePart != part) {
    const TBitmap& sharp = source.ForPPI(PPI());
    const auto along = [](int v, int sharpSize, int size) {
      return static_cast<int>(static_cast<long long>(v) * sharpSize / std::max(1, size));
    };
    const TRect sharpPart{along(src.Left, sharp.Width(), source.Width()), along(src.Top, sharp.Height(), source.Height()),
                          along(src.Right, sharp.Width(), source.Width()),
                          along(src.Bottom, sharp.Height(), source.Height())};
    FSourceDib = {&source, std::make_unique<TDib>(Resampled(sharp, sharpPart, part.Width(), part.Height()))};
    FSourceStamp = source.ChangeStamp();
    FSourcePart = part;
  }
  const int w = std::min(dest.Width(), part.Width()), h = std::min(dest.Height(), part.Height());
  FSourceDib.second->Draw(FMemDC, dest.Left, dest.Top, 0, 0, w, h, part.Height());
  ::InvalidateRect(FHwnd, nullptr, FALSE);
}

void TPaintBoxPeer::TextOut(int designX, int designY, const AnsiString& text, const TFont& font, const TBrush& brush,
                            int bkMode) {
  if (!FMemDC) return;
  const int x = Px(designX), y = Px(designY);
  HGDIOBJ old = ::SelectObject(FMemDC, Backend()->Fonts.Get(font, PPI()));
  ::SetTextColor(FMemDC, Resolve(font.Color()));
  // A clear brush never fills behind the text; else the mode decides.
  ::SetBkMode(FMemDC, (brush.Style() == TBrushStyle::bsClear || bkMode == kTransparentText) ? TRANSPARENT : OPAQUE);
  ::SetBkColor(FMemDC, Resolve(brush.Color()));
  const std::wstring w = Utf8ToWide(text);
  ::TextOutW(FMemDC, x, y, w.c_str(), static_cast<int>(w.size()));
  ::SelectObject(FMemDC, old);
  ::InvalidateRect(FHwnd, nullptr, FALSE);
}

void TPaintBoxPeer::FillRect(const TRect& designRect, const TBrush& brush) {
  if (!FMemDC || brush.Style() == TBrushStyle::bsClear) return;
  const TRect rect = ScaleRectToPPI(designRect, PPI());
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  HBRUSH b = ::CreateSolidBrush(Resolve(brush.Color()));
  ::FillRect(FMemDC, &r, b);
  ::DeleteObject(b);
  ::InvalidateRect(FHwnd, nullptr, FALSE);
}

void TPaintBoxPeer::ResizeBuffer() {
  HDC screen = ::GetDC(FHwnd);
  if (FMemDC) {
    ::SelectObject(FMemDC, FOldBitmap);
    ::DeleteObject(FBitmap);
  } else {
    FMemDC = ::CreateCompatibleDC(screen);
  }
  const int w = Px(FControl.Width()), h = Px(FControl.Height());
  FBitmap = ::CreateCompatibleBitmap(screen, std::max(1, w), std::max(1, h));
  FOldBitmap = ::SelectObject(FMemDC, FBitmap);
  ::ReleaseDC(FHwnd, screen);
  RECT r{0, 0, w, h};
  ::FillRect(FMemDC, &r, ::GetSysColorBrush(COLOR_BTNFACE));
}

}  // namespace win32
