#include "backends/win32/controls.h"

#include <algorithm>
#include <utility>

#include "backends/win32/backend.h"
#include "forms/userinput.h"
#include "rtl/unicode.h"

namespace win32 {

void TButtonPeer::Create(HWND form) {
  Make(L"BUTTON", Utf8ToWide(FControl.Text()), WS_TABSTOP | BS_PUSHBUTTON | BS_NOTIFY, 0, form);
}

// The whole click, focus first: the exit handler of the control being left
// runs before the click, and one that moves the focus cancels it.
void TButtonPeer::Command(WORD code) {
  if (code == BN_CLICKED) userinput::Click(FControl);
}

void TButtonPeer::Apply(TChange what) {
  if (what == TChange::Appearance)
    ::SendMessageW(FHwnd, BM_SETSTYLE, static_cast<TButton&>(FControl).Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON,
                   TRUE);
  TWinPeer::Apply(what);
}

void TEditPeer::Create(HWND form) {
  Make(L"EDIT", Utf8ToWide(FControl.Text()), WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, form);
}

// An edit box that gets the focus by the keyboard or from the program (back
// after a refused value) has its text selected, so that typing replaces it;
// a click has already given it the focus and placed the caret.
void TEditPeer::SetFocus() {
  const bool had = ::GetFocus() == FHwnd;
  TWinPeer::SetFocus();
  if (!had && ::GetFocus() == FHwnd) ::SendMessageW(FHwnd, EM_SETSEL, 0, -1);
}

void TEditPeer::Command(WORD code) {
  if (code != EN_CHANGE) return;  // also for the text the peer puts in, which the layer drops
  userinput::EditText(static_cast<TEdit&>(FControl), WideToUtf8(WindowText(FHwnd)));
}

void TEditPeer::Apply(TChange what) {
  auto& e = static_cast<TEdit&>(FControl);
  if (what == TChange::Appearance) {
    ::SendMessageW(FHwnd, EM_SETREADONLY, e.ReadOnly(), 0);
    ::SendMessageW(FHwnd, EM_LIMITTEXT, static_cast<WPARAM>(e.MaxLength()), 0);
  }
  TWinPeer::Apply(what);
}

void TMemoPeer::Create(HWND form) {
  Make(L"EDIT", L"", WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, WS_EX_CLIENTEDGE, form);
}

void TMemoPeer::Apply(TChange what) {
  if (what == TChange::Lines) {
    std::wstring text;
    const TStrings& lines = *static_cast<TMemo&>(FControl).Lines();
    for (int i = 0; i < lines.Count(); ++i) {
      if (i) text += L"\r\n";
      text += Utf8ToWide(lines[i]);
    }
    ::SetWindowTextW(FHwnd, text.c_str());
    return;
  }
  if (what == TChange::Text) return;
  TWinPeer::Apply(what);
}

void TLabelPeer::Create(HWND form) {
  RECT place = FormRect();
  if (static_cast<TLabel&>(FControl).AutoSize()) place = Measured(place, form);
  Make(L"STATIC", Utf8ToWide(FControl.Text()), SS_NOPREFIX | SS_LEFT, 0, form, &place);
}

// An auto-sized label's window is as large as its text in its font, with
// what a bold or slanted face's last glyph reaches beyond its advance.
RECT TLabelPeer::Measured(const RECT& place, HWND window) const {
  HDC dc = ::GetDC(window);
  HGDIOBJ old = ::SelectObject(dc, Font());
  const std::wstring text = Utf8ToWide(FControl.Text());
  SIZE size{};
  ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  TEXTMETRICW tm{};
  ::GetTextMetricsW(dc, &tm);
  LONG beyond = tm.tmOverhang;
  ABC last{};
  if (!text.empty() && ::GetCharABCWidthsW(dc, text.back(), text.back(), &last) && last.abcC < 0)
    beyond = std::max<LONG>(beyond, -last.abcC);
  ::SelectObject(dc, old);
  ::ReleaseDC(window, dc);
  return RECT{place.left, place.top, place.left + size.cx + beyond + 1, place.top + size.cy};
}

HBRUSH TLabelPeer::ControlColor(HDC dc) {
  ::SetTextColor(dc, Resolve(std::as_const(FControl).Font().Color()));
  ::SetBkMode(dc, TRANSPARENT);
  if (PaintParentBehind(dc)) return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
  return ::GetSysColorBrush(COLOR_BTNFACE);
}

void TLabelPeer::Apply(TChange what) {
  if ((what == TChange::Text || what == TChange::Font || what == TChange::Bounds) &&
      static_cast<TLabel&>(FControl).AutoSize()) {
    // The label's native size follows its text, as an auto-sized label does.
    if (what == TChange::Text) TWinPeer::Apply(what);
    if (what == TChange::Font) ::SendMessageW(FHwnd, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), TRUE);
    const RECT r = Measured(FormRect(), FHwnd);
    ::SetWindowPos(FHwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  TWinPeer::Apply(what);
}

// A label inside another control shows that control's face behind its text
// (a themed tab control's pane is lighter than the form): the parent draws
// its client area into the label's DC, shifted to the label's place.
bool TLabelPeer::PaintParentBehind(HDC dc) {
  const TControl* parent = FControl.Parent();
  if (!parent || !parent->Parent()) return false;  // on the form itself
  auto* peer = dynamic_cast<TWinPeer*>(parent->Peer());
  if (!peer || !peer->Handle()) return false;
  const RECT mine = FormRect(), theirs = peer->FormRect();
  POINT old;
  ::OffsetViewportOrgEx(dc, theirs.left - mine.left, theirs.top - mine.top, &old);
  ::SendMessageW(peer->Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
  ::SetViewportOrgEx(dc, old.x, old.y, nullptr);
  return true;
}

void TPanelPeer::Create(HWND form) {
  Make(WindowClassName(kPanelClass).c_str(), L"", 0, 0, form);
}

void TPanelPeer::Paint(HDC dc, const RECT& client) {
  auto& p = static_cast<TPanel&>(FControl);
  RECT r = client;
  HBRUSH face = ::CreateSolidBrush(Resolve(p.Color()));
  ::FillRect(dc, &r, face);
  ::DeleteObject(face);
  const auto edge = [&](TBevelCut cut) {
    if (cut == TBevelCut::bvRaised) ::DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
    else if (cut == TBevelCut::bvLowered) ::DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  };
  edge(p.BevelOuter());
  edge(p.BevelInner());
  const std::wstring text = Utf8ToWide(p.Caption());
  if (!text.empty()) {
    HGDIOBJ old = ::SelectObject(dc, Font());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, Resolve(std::as_const(p).Font().Color()));
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ::SelectObject(dc, old);
  }
}

void TPanelPeer::Apply(TChange what) {
  TWinPeer::Apply(what);
  if (what == TChange::Text || what == TChange::Font) ::InvalidateRect(FHwnd, nullptr, FALSE);
}

void TImagePeer::Create(HWND form) {
  Make(WindowClassName(kImageClass).c_str(), L"", 0, 0, form);
}

// The picture at the form's DPI: its copy for that resolution where it has
// one, brought to the size the picture takes there.
void TImagePeer::Paint(HDC dc, const RECT& client) {
  auto& image = static_cast<TImage&>(FControl);
  HBRUSH face = ::GetSysColorBrush(COLOR_BTNFACE);
  ::FillRect(dc, &client, face);
  const TBitmap& design = *image.Picture();
  const int w = Px(design.Width()), h = Px(design.Height());
  if (FDib && (FDibW != w || FDibH != h)) FDib.reset();
  if (!FDib && !design.Empty()) {
    const TBitmap& sharp = design.ForPPI(PPI());
    FDib = std::make_unique<TDib>(sharp.Width() == w && sharp.Height() == h
                                      ? sharp
                                      : Resampled(sharp, TRect{0, 0, sharp.Width(), sharp.Height()}, w, h));
    FDibW = w;
    FDibH = h;
  }
  if (FDib) FDib->Draw(dc, 0, 0, 0, 0, std::min<int>(w, client.right), std::min<int>(h, client.bottom), h);
}

void TImagePeer::Apply(TChange what) {
  if (what == TChange::Picture) {
    FDib.reset();
    ::InvalidateRect(FHwnd, nullptr, FALSE);
  }
  TWinPeer::Apply(what);
}

}  // namespace win32
