#pragma once
// The user's actions, as every backend delivers them. The order of events is
// decided here, once for all backends: a control that takes the focus gets
// it first (so the control losing it runs its OnExit), then the action's own
// event. Handlers run under the application's error report.
//
// What the user changed in a widget (a text, a choice) is stored without
// being told back to that widget, which shows it already; what a widget
// reports while its peer is being told a change is that change coming back,
// and is dropped. Everything else reaches the widget: a choice the layer
// makes for the user (Ctrl+Tab), what a handler sets, and a choice that is
// not carried out (a handler kept the focus where it was), which is told
// back so that the widget shows the control's own value again.

#include "forms/forms.h"

namespace userinput {

// A mouse click (or Space/Enter on a focused button). When the control
// being left keeps the focus (its exit handler had something to say), the
// click is dropped, unless it is on a button that is not HeldByRefusal.
void Click(TControl& control);
// The keyboard focus moved to Control by the user (a click into an edit box).
// Returns false when a handler moved it elsewhere.
bool Focus(TWinControl& control);
// The user changed an edit box's text.
void EditText(TEdit& edit, const AnsiString& text);
// The user changed a memo's text.
void EditLines(TMemo& memo, const AnsiString& text);
// The user (or a window manager) moved or resized the form's window; the
// outer bounds, in the layouts' units. A size below the form's least is
// told back.
void MoveForm(TForm& form, int left, int top, int width, int height);
// The user chose an item of a radio group, or a line of a list box (a
// click, or the arrow keys), which its widget shows already.
void SelectItem(TItemsControl& control, int index);
// The user chose a tab in the widget, which shows it already.
void SelectTab(TTabControl& tabs, int index);
// The left (Forward false) or right arrow key on a tab control holding the
// focus: the tab beside the selected one, none past either end, chosen as a
// click on it would.
void StepTab(TTabControl& tabs, bool forward);
// Tab (Forward) or Shift+Tab.
void TabKey(TForm& form, bool forward);
// Ctrl+Tab (Forward) or Ctrl+Shift+Tab, anywhere in the form: the next or
// previous tab of the tab control holding the focus, else of the form's
// first usable one, chosen as a click on that tab would.
void NextTab(TForm& form, bool forward);
// A key with its modifiers pressed anywhere in the form: the button it is
// the short cut of is clicked, focus first, exactly as a click on it
// (Click). False when no button has it, and the key goes on to the widget.
bool ShortCut(TForm& form, TShortCut key);
// The window's close box or system menu.
void CloseBox(TForm& form);
// A timer's interval passed.
void TimerTick(TTimer& timer);
// Files dropped onto the form from another program. The form's OnDropFiles
// gets them on the main loop's next turn: the program they were dragged from
// waits until the drop has been taken, and a message box shown meanwhile
// would keep it waiting.
void DropFiles(TForm& form, const std::vector<AnsiString>& fileNames);
// The same for a drop that comes as text, one path or URI a line (see
// DroppedFileNames); a line that names no file of this computer refuses
// the drop with a message naming it, on the same later turn.
void DropText(TForm& form, const AnsiString& text);

}  // namespace userinput
