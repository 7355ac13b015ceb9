#pragma once
// Files dragged from another program (a file manager) onto a form's window.

class Fl_Window;
class TForm;

namespace fltkbackend {

// A drag-and-drop event for Window, the window of Form. While the form
// allows drops the whole window takes them, so that a control under the
// mouse (an edit box) never takes the dropped text as typing; the text that
// FLTK pastes at the drop (a text/uri-list, or plain paths) becomes the
// files. 1 for an event taken, 0 for one to handle as usual.
int HandleFileDrop(Fl_Window& window, TForm& form, int event);

}  // namespace fltkbackend
