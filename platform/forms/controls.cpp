#include "forms/controls.h"

#include <algorithm>

#include "forms/widgetset.h"
#include "rtl/saturate.h"

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
  FFont.OnChange = [this] {
    // FUpdatingFont is true while the parent's font is being copied in. Any other change means
    // this control got a font of its own, which ends ParentFont.
    if (!FUpdatingFont) FParentFont = false;
    Changed(TChange::Font);
    if (auto* self = dynamic_cast<TWinControl*>(this))
      for (TControl* child : self->FControls) child->ParentFontChanged();
  };
}

TControl::~TControl() {
  if (HasWidgetSet()) WidgetSet().ControlDestroyed(*this);
  FPeer.reset();
  if (TCustomForm* form = ParentCustomForm(); form && form != this && form->ActiveControl() == this)
    form->FocusControl(nullptr);
  SetParent(nullptr);
}

void TControl::Changed(TChange what) { Push(what, &TControlPeer::Changed); }

void TControl::Replay(TChange what) { Push(what, &TControlPeer::Replay); }

void TControl::Push(TChange what, void (TControlPeer::*tell)(TChange)) {
  if (!FPeer || FFromWidget == what) return;
  const bool was = FPushing;
  FPushing = true;
  try {
    (FPeer.get()->*tell)(what);
  } catch (...) {
    FPushing = was;
    throw;
  }
  FPushing = was;
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == FParent) return;
  if (FParent) {
    auto& list = FParent->FControls;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  FParent = parent;
  if (FParent) {
    // The newcomer goes last, which places it after its siblings of the same Align or the same
    // TabOrder.
    FParent->FControls.push_back(this);
    ParentFontChanged();
    if (FAlign != TAlign::alNone) FParent->AlignControls();
  }
}

void TControl::SetAlign(TAlign v) {
  FAlign = v;
  Changed(TChange::Bounds);
  if (FParent && v != TAlign::alNone) FParent->AlignControls();
}

TCustomForm* TControl::ParentCustomForm() const {
  const TControl* c = this;
  while (c->FParent) c = c->FParent;
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(c));
}

void TControl::SetBounds(int left, int top, int width, int height) {
  // An aligned child that already lies in its place stops here, without a peer call or another
  // round of alignment.
  if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
  const bool resized = width != FWidth || height != FHeight;
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
  Changed(TChange::Bounds);
  // An aligned control keeps to its edge; a container that changed size
  // moves its aligned children along.
  if (FParent && FAlign != TAlign::alNone) FParent->AlignControls();
  // Children are placed relative to this control, so a mere move leaves them as they are.
  if (resized)
    if (auto* self = dynamic_cast<TWinControl*>(this)) self->AlignControls();
}

void TControl::SetVisible(bool v) {
  if (v == FVisible) return;
  FVisible = v;
  Changed(TChange::Visible);
  // A control that is hidden with the focus in it gives the focus up.
  if (!v) {
    if (TCustomForm* form = ParentCustomForm(); form && form != this) {
      for (TWinControl* f = form->ActiveControl(); f; f = f->Parent()) {
        if (f == this) {
          form->FocusControl(nullptr);
          break;
        }
      }
    }
  }
}

bool TControl::Showing() const {
  for (const TControl* c = this; c; c = c->FParent)
    if (!c->FVisible) return false;
  return true;
}

void TControl::SetEnabled(bool v) {
  if (v == FEnabled) return;
  FEnabled = v;
  Changed(TChange::Enabled);
}

bool TControl::EffectivelyEnabled() const {
  for (const TControl* c = this; c; c = c->FParent)
    if (!c->FEnabled) return false;
  return true;
}

void TControl::SetText(const AnsiString& v) {
  if (v == FText) return;
  FText = v;
  Changed(TChange::Text);
}

void TControl::SetParentFont(bool v) {
  // Turning this on takes the parent's font at once; turning it off keeps the font the control has
  // now.
  FParentFont = v;
  if (v) ParentFontChanged();
}

void TControl::ParentFontChanged() {
  if (!FParentFont || !FParent) return;
  FUpdatingFont = true;
  FFont.Assign(FParent->FFont);
  FUpdatingFont = false;
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

TWinControl::~TWinControl() {
  // Children still attached (owned by someone else, or by the form that is
  // being destroyed) are detached so they never point back at us.
  while (!FControls.empty()) FControls.back()->SetParent(nullptr);
}

bool TWinControl::CanFocus() const { return TakesFocus() && Showing() && EffectivelyEnabled(); }

bool TWinControl::Focused() const {
  TCustomForm* form = ParentCustomForm();
  return form && form->ActiveControl() == this;
}

void TWinControl::SetFocus() {
  if (TCustomForm* form = ParentCustomForm()) form->FocusControl(this);
}

void TWinControl::AlignControls() {
  // Placing a child calls its SetBounds, which asks this parent to align again; the flag turns
  // that nested call away.
  if (FAligning) return;
  FAligning = true;
  // area is the space still free, and each placed child takes its strip off it. In a client area
  // of 200 by 100, an alTop child 20 high and an alBottom child 19 high leave an alClient child
  // 200 by 61 at Top 20.
  TRect area = ClientRect();
  for (TAlign pass : {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient}) {
    for (TControl* c : FControls) {
      if (c->FAlign != pass || !c->FVisible) continue;
      switch (pass) {
        case TAlign::alTop:
          c->SetBounds(area.Left, area.Top, area.Width(), c->FHeight);
          area.Top = AddSat(area.Top, c->FHeight);
          break;
        case TAlign::alBottom:
          c->SetBounds(area.Left, SubSat(area.Bottom, c->FHeight), area.Width(), c->FHeight);
          area.Bottom = SubSat(area.Bottom, c->FHeight);
          break;
        case TAlign::alLeft:
          c->SetBounds(area.Left, area.Top, c->FWidth, area.Height());
          area.Left = AddSat(area.Left, c->FWidth);
          break;
        case TAlign::alRight:
          c->SetBounds(SubSat(area.Right, c->FWidth), area.Top, c->FWidth, area.Height());
          area.Right = SubSat(area.Right, c->FWidth);
          break;
        default:
          // area does not shrink here, so several alClient children get the same rectangle.
          c->SetBounds(area.Left, area.Top, area.Width(), area.Height());
          break;
      }
    }
  }
  FAligning = false;
}

std::vector<TWinControl*> TWinControl::TabList() const {
  std::vector<TWinControl*> list;
  for (TControl* c : FControls)
    if (auto* w = dynamic_cast<TWinControl*>(c)) list.push_back(w);
  // The sort has to be stable, since children with equal TabOrder must keep their order in
  // FControls.
  std::stable_sort(list.begin(), list.end(),
                   [](const TWinControl* a, const TWinControl* b) { return a->TabOrder() < b->TabOrder(); });
  return list;
}

TAlignment ReadAlignment(const TLayoutProperty& p) {
  return p.Enum<TAlignment>({{"taLeftJustify", TAlignment::taLeftJustify},
                             {"taRightJustify", TAlignment::taRightJustify},
                             {"taCenter", TAlignment::taCenter}});
}

namespace {

// Font.Name, Font.Height, ... of a control; false for another property.
bool ReadFontProperty(TFont& font, const TLayoutProperty& p) {
  const std::string& n = p.Name();
  if (n == "Font.Name") font.SetName(p.Str());
  else if (n == "Font.Height") font.SetHeight(p.Int());
  else if (n == "Font.Size") font.SetSize(p.Int());
  else if (n == "Font.Color") font.SetColor(p.Color());
  else if (n == "Font.Charset")
    font.SetCharset(p.IsInt() ? p.Int()
                              : p.Enum<int>({{"DEFAULT_CHARSET", DEFAULT_CHARSET}, {"SHIFTJIS_CHARSET", SHIFTJIS_CHARSET},
                                             {"ANSI_CHARSET", 0}}));
  else if (n == "Font.Style") font.SetStyle(p.FontStyles());
  else return false;
  return true;
}

}  // namespace

bool TControl::ReadProperty(const TLayoutProperty& p) {
  const std::string& n = p.Name();
  if (n == "Left") SetLeft(p.Int());
  else if (n == "Top") SetTop(p.Int());
  else if (n == "Width") SetWidth(p.Int());
  else if (n == "Height") SetHeight(p.Int());
  else if (n == "Caption" || n == "Text") SetText(p.Str());
  else if (n == "Visible") SetVisible(p.Bool());
  else if (n == "Enabled") SetEnabled(p.Bool());
  else if (n == "Color") SetColor(p.Color());
  else if (n == "ParentFont") SetParentFont(p.Bool());
  else if (n == "Tag") SetTag(p.Int());
  else if (n == "Hint") SetHint(p.Str());
  else if (n == "ShowHint") SetShowHint(p.Bool());
  else if (n == "OnClick") OnClick = p.Handler();
  else if (n == "Align")
    SetAlign(p.Enum<TAlign>({{"alNone", TAlign::alNone}, {"alTop", TAlign::alTop}, {"alBottom", TAlign::alBottom},
                             {"alLeft", TAlign::alLeft}, {"alRight", TAlign::alRight}, {"alClient", TAlign::alClient}}));
  else return ReadFontProperty(FFont, p);
  return true;
}

bool TWinControl::ReadProperty(const TLayoutProperty& p) {
  const std::string& n = p.Name();
  if (n == "TabOrder") SetTabOrder(p.Int());
  else if (n == "TabStop") SetTabStop(p.Bool());
  else if (n == "OnEnter") OnEnter = p.Handler();
  else if (n == "OnExit") OnExit = p.Handler();
  else return TControl::ReadProperty(p);
  return true;
}

TCustomForm::~TCustomForm() { FActiveControl = nullptr; }

void TCustomForm::SetFocusPeer(TWinControl* control) {
  if (control && control->Peer()) control->Peer()->SetFocus();
}

bool TCustomForm::FocusControl(TWinControl* control) {
  if (control == FActiveControl) {
    SetFocusPeer(control);
    return true;
  }
  TWinControl* old = FActiveControl;
  FActiveControl = control;
  if (old && old->OnExit) {
    // A focus that only goes away (the control is hidden or destroyed) is
    // never held back; one that moves to another control is, when the exit
    // handler had something to tell the user: they answer it in the control
    // they are leaving, before anything else happens.
    const auto keepOld = [&] {
      if (!control || FActiveControl != control || !old->CanFocus()) return false;
      FActiveControl = old;
      SetFocusPeer(old);
      return true;
    };
    const unsigned messages = HasWidgetSet() ? WidgetSet().MessagesShown() : 0;
    try {
      old->OnExit(old);
    } catch (...) {
      // The error is reported by the caller.
      if (!keepOld() && FActiveControl == control) SetFocusPeer(control);
      throw;
    }
    if (HasWidgetSet() && WidgetSet().MessagesShown() != messages && keepOld()) return false;
    if (FActiveControl != control) return false;
  }
  SetFocusPeer(control);
  if (control && control->OnEnter) {
    control->OnEnter(control);
    if (FActiveControl != control) return false;
  }
  return true;
}

void CreatePeers(TControl& control) {
  const bool created = !control.Peer();
  if (created) control.SetPeer(WidgetSet().NewPeer(control, control.PeerClass()));
  if (auto* w = dynamic_cast<TWinControl*>(&control))
    for (int i = 0; i < w->ControlCount(); ++i) CreatePeers(*w->Controls(i));
  if (created && control.Peer())
    for (TChange what : ReplayOrder) control.Replay(what);
}

void DestroyPeers(TControl& control) {
  if (auto* w = dynamic_cast<TWinControl*>(&control))
    for (int i = 0; i < w->ControlCount(); ++i) DestroyPeers(*w->Controls(i));
  control.SetPeer(nullptr);
}
