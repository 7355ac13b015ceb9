#pragma once
// TfrmAboutMan: the about box, created per use by the editor window.
// A stand-in until the real box with its scrolling credits arrives.

#include "forms/forms.h"

class TfrmAboutMan : public TForm {
public:
  explicit TfrmAboutMan(TComponent* Owner);
  const char* ClassName() const override { return "TfrmAboutMan"; }
};

// The about box while it exists.
extern TfrmAboutMan* frmAboutMan;
