#include "forms/userinput.h"

#include "forms/dialogs.h"
#include "rtl/filenames.h"

namespace userinput {

namespace {

// Without an Application f runs bare, so what it throws reaches the caller.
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
  TForm* form = GetParentForm(*w);
  if (!form) return true;
  bool focused = true;
  Guarded([&] { focused = form->FocusControl(w); });
  return focused && form->ActiveControl() == w;
}

bool Usable(const TControl& control) { return control.Showing() && control.EffectivelyEnabled(); }

// Searches depth first in TabList order; an unusable control hides everything inside it.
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
  TForm* form = GetParentForm(control);
  TWinControl* leaving = form ? form->ActiveControl() : nullptr;
  if (!TakeFocus(control)) {
    // The control being left refused to let the focus go (its exit handler
    // had something to say) and kept it: a button whose action does not
    // depend on that control's value still acts; any other click, or one
    // after a handler sent the focus elsewhere, is dropped.
    const auto* button = dynamic_cast<const TButton*>(&control);
    if (!button || button->HeldByRefusal() || !form || !leaving || form->ActiveControl() != leaving) return;
  }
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
  edit.ChangeFromWidget(TChange::Text, [&] { edit.SetText(text); });
  Guarded([&] { if (edit.OnChange) edit.OnChange(&edit); });
}

void EditLines(TMemo& memo, const AnsiString& text) {
  if (memo.Pushing()) return;
  if (!Usable(memo) || memo.ReadOnly()) {
    memo.Changed(TChange::Lines);
    return;
  }
  memo.ChangeFromWidget(TChange::Lines, [&] { memo.Lines()->SetText(text); });
}

void MoveForm(TForm& form, int left, int top, int width, int height) {
  if (form.Pushing()) return;
  form.ChangeFromWidget(TChange::Bounds, [&] { form.SetBounds(left, top, width, height); });
  // A size below the form's least is not taken: the window gets the size
  // the form kept.
  if (form.Width() != width || form.Height() != height) form.Changed(TChange::Bounds);
}

void SelectItem(TItemsControl& control, int index) {
  if (control.Pushing()) return;
  if (!Usable(control) || index < 0 || index >= control.Items()->Count() || !TakeFocus(control)) {
    control.Changed(TChange::ItemIndex);
    return;
  }
  if (control.ItemIndex() == index) return;
  control.ChangeFromWidget(TChange::ItemIndex, [&] { control.SetItemIndex(index); });
  Guarded([&] { control.Click(); });
}

namespace {

// Chooses tab Index as a click on it would: the focus first, then
// OnChanging, which may keep the old tab, then OnChange. FromWidget: the
// widget shows Index already (the user chose it there), so only a choice that
// is not carried out is told back to it; otherwise the layer chose for the
// user, and the widget is told either way.
void ChooseTab(TTabControl& tabs, int index, bool fromWidget) {
  bool allow = Usable(tabs) && index >= 0 && index < tabs.Tabs()->Count() && TakeFocus(tabs);
  if (allow && tabs.TabIndex() == index) return;
  if (allow) Guarded([&] { if (tabs.OnChanging) tabs.OnChanging(&tabs, allow); });
  if (!allow) {
    tabs.Changed(TChange::TabIndex);
    return;
  }
  if (fromWidget) tabs.ChangeFromWidget(TChange::TabIndex, [&] { tabs.SetTabIndex(index); });
  else tabs.SetTabIndex(index);
  Guarded([&] { if (tabs.OnChange) tabs.OnChange(&tabs); });
}

}  // namespace

void SelectTab(TTabControl& tabs, int index) {
  if (tabs.Pushing()) return;
  ChooseTab(tabs, index, true);
}

void StepTab(TTabControl& tabs, bool forward) {
  const int next = tabs.TabIndex() + (forward ? 1 : -1);
  if (next >= 0 && next < tabs.Tabs()->Count()) ChooseTab(tabs, next, false);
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
  ChooseTab(*tabs, at < 0 ? 0 : (at + (forward ? 1 : count - 1)) % count, false);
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
  // The handler and the names are copied into the call, which runs after this function has
  // returned.
  Application->QueueAsyncCall([handler = form.OnDropFiles, sender = &form, fileNames] { handler(sender, fileNames); });
}

void DropText(TForm& form, const AnsiString& text) {
  if (!form.AllowDropFiles() || !form.OnDropFiles || !Application) return;
  try {
    DropFiles(form, DroppedFileNames(text));
  } catch (const EFileNameError& e) {
    Application->QueueAsyncCall([message = e.Message()] { ShowMessage(message); });
  }
}

}  // namespace userinput
