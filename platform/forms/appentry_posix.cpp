/*
 * Starts the program on POSIX systems with the arguments from argv.
 */
#include "forms/appentry.h"
#include "rtl/cmdline.h"

int main(int argc, char** argv) { return program::WinMain(CommandLineArguments(argc, argv)); }
