#include "forms/userinput.h"

namespace userinput {

namespace {

template <class F>
void Guarded(F&& f) {
  if (Application) Application->Guard(std::forward<F>(f));
  else f();
}

// Gives the focus to Control if it takes it; false when the action must be
// dropped because a handler moved the focus elsewhere.
bool TakeFocus(TControl& control) {
  auto* w = dynamic_cast<TWinControl*>(&control);
  if (!w || !w->TakesFocus()) return true;
  TForm* form = w->ParentForm();
  if (!form) return true;
  bool focused = true;
  Guarded([&] { focused = form->FocusControl(w); });
  return focused && form->ActiveControl() == w;
}

bool Usable(const TControl& control) { return control.Showing() && control.EffectivelyEnabled(); }

TTabControl* FirstTabControl(const TWinControl& parent) {
  for (TWinControl* c : parent.TabList()) {
    if (!Usable(*c)) continue;
    if (auto* tabs = dynamic_cast<TTabControl*>(c)) return tabs;
    if (TTabControl* inner = FirstTabControl(*c)) return inner;
  }
  return nullptr;
}

}  // namespace

void Click(TControl& control) {
  if (!Usable(control)) return;
  if (!TakeFocus(control)) return;
  if (!Usable(control)) return;  // an exit handler may have disabled it
  Guarded([&] { control.Click(); });
}

bool Focus(TWinControl& control) {
  if (!Usable(control)) return false;
  return TakeFocus(control);
}

void EditText(TEdit& edit, const AnsiString& text) {
  if (edit.Pushing()) return;
  if (!Usable(edit) || edit.ReadOnly() || !TakeFocus(edit)) {
    edit.Changed(TChange::Text);
    return;
  }
  if (edit.Text() == text) return;
  edit.ChangeFromWidget([&] { edit.SetText(text); });
  Guarded([&] { if (edit.OnChange) edit.OnChange(&edit); });
}

void EditLines(TMemo& memo, const AnsiString& text) {
  if (memo.Pushing()) return;
  if (!Usable(memo) || memo.ReadOnly()) {
    memo.Changed(TChange::Lines);
    return;
  }
  memo.ChangeFromWidget([&] { memo.Lines()->SetText(text); });
}

void MoveForm(TForm& form, int left, int top, int width, int height) {
  if (form.Pushing()) return;
  form.ChangeFromWidget([&] { form.SetBounds(left, top, width, height); });
  // A size below the form's least is not taken: the window gets the size
  // the form kept.
  if (form.Width() != width || form.Height() != height) form.Changed(TChange::Bounds);
}

void SelectRadio(TRadioGroup& group, int index) {
  if (group.Pushing()) return;
  if (!Usable(group) || index < 0 || index >= group.Items()->Count() || !TakeFocus(group)) {
    group.Changed(TChange::ItemIndex);
    return;
  }
  if (group.ItemIndex() == index) return;
  group.ChangeFromWidget([&] { group.SetItemIndex(index); });
  Guarded([&] { group.Click(); });
}

void SelectTab(TTabControl& tabs, int index) {
  if (tabs.Pushing()) return;
  bool allow = Usable(tabs) && index >= 0 && index < tabs.Tabs()->Count() && TakeFocus(tabs);
  if (allow && tabs.TabIndex() == index) return;
  if (allow) Guarded([&] { if (tabs.OnChanging) tabs.OnChanging(&tabs, allow); });
  if (!allow) {
    tabs.Changed(TChange::TabIndex);
    return;
  }
  tabs.ChangeFromWidget([&] { tabs.SetTabIndex(index); });
  Guarded([&] { if (tabs.OnChange) tabs.OnChange(&tabs); });
}

void TabKey(TForm& form, bool forward) {
  TWinControl* next = form.FindNextControl(form.ActiveControl(), forward);
  if (!next) return;
  Guarded([&] { form.FocusControl(next); });
}

void NextTab(TForm& form, bool forward) {
  TTabControl* tabs = nullptr;
  for (TWinControl* c = form.ActiveControl(); c && !tabs; c = c->Parent())
    if (auto* t = dynamic_cast<TTabControl*>(c); t && Usable(*t)) tabs = t;
  if (!tabs) tabs = FirstTabControl(form);
  if (!tabs) return;
  const int count = tabs->Tabs()->Count();
  if (count == 0) return;
  const int at = tabs->TabIndex();
  SelectTab(*tabs, at < 0 ? 0 : (at + (forward ? 1 : count - 1)) % count);
}

bool ShortCut(TForm& form, TShortCut key) {
  TButton* button = form.ShortCutButton(key);
  if (!button) return false;
  Click(*button);
  return true;
}

void CloseBox(TForm& form) {
  Guarded([&] { form.Close(); });
}

void TimerTick(TTimer& timer) {
  Guarded([&] { timer.Timer(); });
}

void DropFiles(TForm& form, const std::vector<AnsiString>& fileNames) {
  if (!form.AllowDropFiles() || !form.OnDropFiles || fileNames.empty() || !Application) return;
  Application->QueueAsyncCall([handler = form.OnDropFiles, sender = &form, fileNames] { handler(sender, fileNames); });
}

}  // namespace userinput
