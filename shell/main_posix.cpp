// On Linux the C runtime starts main; the program's entry function is WinMain.
#include "shell/winmain.h"

int main(int argc, char** argv) { return shell::WinMain(argc, argv); }
