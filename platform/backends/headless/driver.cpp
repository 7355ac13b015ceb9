/*
 * Turns a test's calls into the user actions of userinput, aimed at controls found by name in one
 * form. Actions with the mouse first ask the installed widget set whether the control is usable
 * and do nothing if it isn't. Typing and choices then change the mirrored widget before the
 * control is told. The names must exist in the form, since the result of Find is used unchecked.
 */
#include "backends/headless/driver.h"

#include "forms/userinput.h"

namespace headless {

void THeadlessDriver::Click(const char* name) {
  auto& control = *FForm.Find<TControl>(name);
  if (Instance().Usable(control)) userinput::Click(control);
}

void THeadlessDriver::Type(const char* editName, const std::string& text) {
  auto& edit = *FForm.Find<TEdit>(editName);
  // A control that refuses the focus gets no text: neither the widget nor the control changes.
  if (!Instance().Usable(edit) || !userinput::Focus(edit)) return;
  Instance().Widget(edit).Text = text;
  userinput::EditText(edit, AnsiString(text));
}

void THeadlessDriver::Tab(bool forward) { userinput::TabKey(FForm, forward); }

void THeadlessDriver::CtrlTab(bool forward) { userinput::NextTab(FForm, forward); }

void THeadlessDriver::Arrow(bool forward) {
  // Does nothing when the focus is nowhere or on another kind of control, as the cast then gives
  // null.
  if (auto* tabs = dynamic_cast<TTabControl*>(FForm.ActiveControl())) userinput::StepTab(*tabs, forward);
}

void THeadlessDriver::Key(TShortCut key) { userinput::ShortCut(FForm, key); }

void THeadlessDriver::SelectTab(const char* name, int index) {
  auto& tabs = *FForm.Find<TTabControl>(name);
  if (!Instance().Usable(tabs)) return;
  TShownControl& widget = Instance().Widget(tabs);
  // An index outside the tabs leaves the widget as it is, but is still passed on to userinput, so
  // a test can see how that is handled.
  if (index >= 0 && index < static_cast<int>(widget.Tabs.size())) widget.TabIndex = index;
  userinput::SelectTab(tabs, index);
}

namespace {

// A choice in a widget of lines (a radio group's, a list box's): the widget
// shows it first, as on a screen.
void Choose(TItemsControl& control, int index) {
  if (!Instance().Usable(control)) return;
  TShownControl& widget = Instance().Widget(control);
  if (index >= 0 && index < static_cast<int>(widget.Items.size())) widget.ItemIndex = index;
  userinput::SelectItem(control, index);
}

}  // namespace

void THeadlessDriver::SelectRadio(const char* name, int index) { Choose(*FForm.Find<TRadioGroup>(name), index); }

void THeadlessDriver::SelectItem(const char* name, int index) { Choose(*FForm.Find<TListBox>(name), index); }

void THeadlessDriver::Escape() {
  // Goes by the form's cancel button and not by a name; a form without one ignores the key.
  if (TButton* cancel = FForm.CancelButton()) userinput::Click(*cancel);
}

void THeadlessDriver::CloseBox() { userinput::CloseBox(FForm); }

}  // namespace headless
