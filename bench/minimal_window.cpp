// The reference for the editor's start-up: the least an FLTK program does to
// put a double-buffered window of the editor's client size on the screen.
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>

int main() {
  Fl_Double_Window window(539, 350, "minimal");
  window.end();
  window.show();
  return Fl::run();
}
