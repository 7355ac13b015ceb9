#pragma once
// The about box: a fixed emblem and heading over credits that scroll slowly
// upward across a background picture, with a soft drop shadow. The credit
// lines are the lines of the hidden Memo1 in the layout, so changing the
// credits means editing Aboutman.dfm only.

#include <cstdint>
#include <string_view>

#include "forms/forms.h"

class TfrmAboutMan : public TForm {
public:
  // Reads the box's built-in layout.
  explicit TfrmAboutMan(TComponent* Owner);
  // Reads the given layout text instead (another list of credits).
  TfrmAboutMan(TComponent* Owner, std::string_view layoutText);
  ~TfrmAboutMan() override;
  const char* ClassName() const override { return "TfrmAboutMan"; }

  // The built-in layout text.
  static std::string_view Layout();

  // The current vertical offset of the credits, in pixels (0 or below).
  int32_t ScrollY() const noexcept { return FScrollY; }

  void FormCreate(TObject* Sender);
  void Timer1Timer(TObject* Sender);
  void Button1Click(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);

private:
  TPanel* Panel1;
  TImage* imgBack;
  TImage* Image2;
  TLabel* Label1;
  TPaintBox* pbxView;
  TButton* Button1;
  TMemo* Memo1;
  TTimer* Timer1;

  int32_t FScrollY = 0;
};

// The about box while it exists.
extern TfrmAboutMan* frmAboutMan;
