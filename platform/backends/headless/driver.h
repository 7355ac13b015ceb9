#pragma once
// The test driver of the headless backend: a user's actions on what the
// mirror shows (headless.h).

#include <string>

#include "backends/headless/headless.h"

namespace headless {

// Drives a form as a user would, on what the screen shows: a click lands
// only on a widget that is on the screen and enabled, and typing or a choice
// changes the widget first, as it does on a real screen, before the control
// hears of it.
class THeadlessDriver {
public:
  explicit THeadlessDriver(TForm& form) : FForm(form) {}
  // A click on the named control (a button, an edit box, a label...).
  void Click(const char* name);
  // Focuses the edit box by a click and replaces its text, as typing does.
  void Type(const char* editName, const std::string& text);
  void Tab(bool forward = true);
  // Ctrl+Tab (or Ctrl+Shift+Tab).
  void CtrlTab(bool forward = true);
  // → (or ←) to the control holding the focus; a tab control takes it.
  void Arrow(bool forward = true);
  // A key pressed in the form (Ctrl+O: scCtrl | 'O').
  void Key(TShortCut key);
  void SelectTab(const char* tabControlName, int index);
  void SelectRadio(const char* radioGroupName, int index);
  void SelectItem(const char* listBoxName, int index);
  // Escape: the form's cancel button, if it has one, as on every backend.
  void Escape();
  void CloseBox();
  TForm& Form() { return FForm; }
  template <class T>
  T& Get(const char* name) { return *FForm.Find<T>(name); }

private:
  TForm& FForm;
};

}  // namespace headless
