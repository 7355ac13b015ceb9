#pragma once
// Window properties set directly on the X server.

#include <string>

class Fl_Window;

namespace fltkbackend {

// FLTK 1.3 stores the UTF-8 title in WM_NAME as if it were Latin-1; tools
// that read WM_NAME (xdotool, older window managers) then see garbage for a
// Japanese title. This rewrites WM_NAME and WM_ICON_NAME in the ICCCM
// encoding. Call it after show() and after every title change.
void FixTitleEncoding(Fl_Window& window);

// Asks a window manager that follows the EWMH to activate the shown window
// (_NET_ACTIVE_WINDOW); without one nothing happens.
void RequestActivation(Fl_Window& window);

// The name of a property the program puts on its windows for tools to read:
// "_" + the program's name in upper case + "_" + What ("_SAVEEDIT_MESSAGE").
std::string ProgramPropertyName(const char* what);

// Gives a shown window the program's icon (_NET_WM_ICON, from the pictures
// the application holds), for the window manager's title bar and task list.
void SetWindowIcon(Fl_Window& window);

// Sets a UTF8_STRING property of a shown window.
void SetTextProperty(Fl_Window& window, const char* name, const std::string& value);

}  // namespace fltkbackend
