#include "forms/extctrls.h"

#include "forms/widgetset.h"

TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner) { SetBounds(0, 0, 185, 41); }

TRadioGroup::TRadioGroup(TComponent* AOwner) : TWinControl(AOwner) {
  SetTabStop(true);
  SetBounds(0, 0, 185, 105);
  FItems.OnChange = [this] {
    if (FItemIndex >= FItems.Count()) FItemIndex = -1;
    Changed(TChange::Items);
  };
}

void TRadioGroup::SetItemIndex(int v) {
  if (v < -1 || v >= FItems.Count()) v = -1;
  if (v == FItemIndex) return;
  FItemIndex = v;
  Changed(TChange::ItemIndex);
}

TImage::TImage(TComponent* AOwner) : TControl(AOwner) { SetBounds(0, 0, 105, 105); }

void TImage::LoadPicture(std::string_view bmpBytes) {
  FPicture.LoadFromMemory(bmpBytes);
  if (FAutoSize) SetBounds(Left(), Top(), FPicture.Width(), FPicture.Height());
  Changed(TChange::Picture);
}

void TImage::SetAutoSize(bool v) {
  FAutoSize = v;
  if (v && !FPicture.Empty()) SetBounds(Left(), Top(), FPicture.Width(), FPicture.Height());
}

TPaintBox::TPaintBox(TComponent* AOwner) : TControl(AOwner) { SetBounds(0, 0, 105, 105); }

// A timer is enabled from the start, as a timer placed on a form is.
TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) { Update(); }

TTimer::~TTimer() {
  if (HasWidgetSet()) WidgetSet().RemoveTimer(*this);
}

void TTimer::SetInterval(unsigned v) {
  if (v == FInterval) return;
  FInterval = v;
  Update();
}

void TTimer::SetEnabled(bool v) {
  if (v == FEnabled) return;
  FEnabled = v;
  Update();
}

void TTimer::Update() {
  if (HasWidgetSet()) WidgetSet().UpdateTimer(*this);
}

void TTimer::Timer() {
  if (FEnabled && FInterval > 0 && OnTimer) OnTimer(this);
}
