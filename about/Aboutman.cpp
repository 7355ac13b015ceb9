/*
 * Shows credits that a timer scrolls over a picture. The constructor reads the layout and looks up
 * the controls by name, FormCreate prepares the paint box and starts the timer, and each tick
 * redraws the whole view at the current offset before moving that offset up. Placement is restored
 * in FormCreate and stored in FormClose under the same key, so the two strings must stay equal.
 */
#include "about/Aboutman.h"

#include <cstdlib>

#include "components/placement.h"
#include "embedded/aboutman_files.h"
#include "forms/layout.h"
#include "sys/sys.h"

TfrmAboutMan* frmAboutMan = nullptr;

namespace {

THandlerTable Handlers() {
  THandlerTable table;
  table.Notify("FormCreate", &TfrmAboutMan::FormCreate)
      .Notify("Timer1Timer", &TfrmAboutMan::Timer1Timer)
      .Notify("Button1Click", &TfrmAboutMan::Button1Click)
      .Close("FormClose", &TfrmAboutMan::FormClose)
      .Resources(&aboutman_files);
  return table;
}

}  // namespace

TfrmAboutMan::TfrmAboutMan(TComponent* Owner) : TfrmAboutMan(Owner, Layout()) {}

TfrmAboutMan::TfrmAboutMan(TComponent* Owner, std::string_view layoutText) : TForm(Owner) {
  ReadLayout(layoutText, "Aboutman.dfm", Handlers());
  Panel1 = Find<TPanel>("Panel1");
  imgBack = Find<TImage>("imgBack");
  Image2 = Find<TImage>("Image2");
  Label1 = Find<TLabel>("Label1");
  pbxView = Find<TPaintBox>("pbxView");
  Button1 = Find<TButton>("Button1");
  Memo1 = Find<TMemo>("Memo1");
  Timer1 = Find<TTimer>("Timer1");
}

TfrmAboutMan::~TfrmAboutMan() {
  // Clears the global only when it points here, so destroying a second box leaves the pointer to
  // the first intact.
  if (frmAboutMan == this) frmAboutMan = nullptr;
}

std::string_view TfrmAboutMan::Layout() { return aboutman_files("Aboutman.dfm"); }

void TfrmAboutMan::FormCreate(TObject*) {
  RestoreFormPlacement(*this, "Aboutman");
  FScrollY = 0;
  // The surface takes the credits' face and size; its character set stays
  // its own, and the text is always slanted.
  TFont* font = pbxView->Canvas()->Font();
  font->SetName(Memo1->Font()->Name());
  font->SetSize(Memo1->Font()->Size());
  font->SetStyle(font->Style() | fsItalic);
  pbxView->Canvas()->Brush()->SetStyle(TBrushStyle::bsClear);
  Timer1->SetInterval(100);
  Timer1->SetEnabled(true);
}

void TfrmAboutMan::Timer1Timer(TObject*) {
  TCanvas* canvas = pbxView->Canvas();
  const TRect area = Rect(0, 0, pbxView->Width(), pbxView->Height());
  // Copying the background over the full area wipes the text of the previous tick; without it the
  // lines would smear as they move.
  canvas->CopyRect(area, imgBack->Canvas(), area);
  sys::SetBkMode(canvas->Handle(), sys::TRANSPARENT);
  const int pitch = std::abs(canvas->Font()->Height()) + 4;
  const TStrings& lines = *Memo1->Lines();
  for (int i = 0; i < lines.Count(); ++i) {
    const int y = pitch * i + FScrollY;
    // The grey shadow goes first, 3 pixels right and down, so that the black text lies on top of
    // it.
    canvas->Font()->SetColor(RGB(128, 128, 128));
    canvas->TextOut(23, y + 3, lines[i]);
    canvas->Font()->SetColor(clBlack);
    canvas->TextOut(20, y, lines[i]);
  }
  FScrollY -= 1;
  // Strictly below, so that the last offset is drawn once before the
  // credits start again from the top.
  if (FScrollY < -(lines.Count() * pitch)) FScrollY = 0;
}

void TfrmAboutMan::Button1Click(TObject*) { Close(); }

void TfrmAboutMan::FormClose(TObject*, TCloseAction&) {
  StoreFormPlacement(frmAboutMan ? *frmAboutMan : *this, "Aboutman");
}
