#include "about/Aboutman.h"

TfrmAboutMan* frmAboutMan = nullptr;

TfrmAboutMan::TfrmAboutMan(TComponent* Owner) : TForm(Owner) {
  SetName("frmAboutMan");
  SetCaption("About...");
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetPosition(TPosition::poMainFormCenter);
}
