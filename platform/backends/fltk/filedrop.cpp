#include "backends/fltk/filedrop.h"

#include <string>

#include "forms/userinput.h"

// FLTK's headers come after ours: through them X11 declares a global "Font".
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

namespace fltkbackend {

namespace {
// The window a drop was released over; its paste carries the drop's text.
Fl_Window* dropTarget = nullptr;
}  // namespace

int HandleFileDrop(Fl_Window& window, TForm& form, int event) {
  if (!form.AllowDropFiles()) return 0;
  switch (event) {
    case FL_DND_ENTER:
    case FL_DND_DRAG:
      // FLTK sends the release, and then the paste, to the widget below the
      // mouse: that is to be the window itself.
      Fl::belowmouse(&window);
      return 1;
    case FL_DND_LEAVE: return 1;
    case FL_DND_RELEASE:
      dropTarget = &window;
      return 1;
    case FL_PASTE: {
      if (dropTarget != &window) return 0;
      dropTarget = nullptr;
      const std::string text(Fl::event_text() ? Fl::event_text() : "", static_cast<std::size_t>(Fl::event_length()));
      userinput::DropText(form, AnsiString(text));
      return 1;
    }
    default: return 0;
  }
}

}  // namespace fltkbackend
