#pragma once
// The peers of the simple controls: button, edit box, label, panel, memo and
// picture. Each drives a widget of controls.cpp's own.

#include <optional>
#include <string>

#include "backends/fltk/peer.h"

namespace fltkbackend {

class TButtonWidget;
class TEditWidget;
class TLabelWidget;
class TPanelWidget;
class TMemoWidget;
class TImageWidget;

class TButtonPeer : public TPeer {
public:
  explicit TButtonPeer(TButton& button);

protected:
  void ApplyText() override;
  void ApplyFont() override;

private:
  TButtonWidget* FWidget;
};

class TEditPeer : public TPeer {
public:
  explicit TEditPeer(TEdit& edit);

  // An edit box that gets the focus by the keyboard or from the program has
  // its text selected, so that typing replaces it; a click then places the
  // caret where it falls.
  void SetFocus() override;

protected:
  void ApplyText() override;
  std::optional<std::string> ShownValue() const override;
  void ApplyFont() override;
  void ApplyOther(TChange what) override;

private:
  TEdit& FEdit;
  TEditWidget* FWidget;
};

class TLabelPeer : public TPeer {
public:
  explicit TLabelPeer(TLabel& label);

protected:
  void ApplyBounds() override;
  void ApplyText() override;
  void ApplyFont() override { ApplyText(); }
  void ApplyColor() override;
  void ApplyOther(TChange) override { RepaintBehind(); }

private:
  // A label may let its parent show through: what lies behind is drawn again.
  void RepaintBehind();

  TLabel& FLabel;
  TLabelWidget* FWidget;
};

class TPanelPeer : public TPeer {
public:
  explicit TPanelPeer(TPanel& panel);
  Fl_Group* ChildGroup() override;

private:
  TPanelWidget* FWidget;
};

class TMemoPeer : public TPeer {
public:
  explicit TMemoPeer(TMemo& memo);

protected:
  void ApplyOther(TChange what) override;
  void ApplyFont() override;

private:
  TMemo& FMemo;
  TMemoWidget* FWidget;
};

class TImagePeer : public TPeer {
public:
  explicit TImagePeer(TImage& image);

protected:
  void ApplyOther(TChange what) override;

private:
  TImageWidget* FWidget;
};

}  // namespace fltkbackend
