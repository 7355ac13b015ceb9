#pragma once
// The program's own help viewer: a window that shows the help file, a page
// of simple HTML, and jumps to the anchor named after the context number.

#include <memory>
#include <string>

class Fl_Window;

namespace fltkbackend {

class THelpWindow;

class THelpViewer {
public:
  THelpViewer();
  ~THelpViewer();
  // Shows File at topic Context; a file that cannot be read is reported in
  // a message box naming it, and false is returned.
  bool Show(Fl_Window* owner, const std::string& file, unsigned context);

private:
  std::unique_ptr<THelpWindow> FWindow;
};

}  // namespace fltkbackend
