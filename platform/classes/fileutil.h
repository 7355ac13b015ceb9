#pragma once
// The whole file layer in one include. Each concern has a header of its own;
// include the one that is needed:
//
//   classes/file.h         a file's role and stamp, reading a file
//   classes/replacement.h  replacing a file safely, copying one the same way
//   classes/folder.h       listing a folder, removing names, private folders
//   classes/path.h         canonical paths, path keys, the state folder
//   classes/largebuffer.h  buffers for whole files
//
// Each concern has one source per system beside it, by the same names
// (file_posix.cpp, file_win32.cpp); what the rest of the platform layer takes
// from a system's side is declared in its header (file_posix.h,
// file_win32.h), in namespace osfile.

#include "classes/file.h"
#include "classes/folder.h"
#include "classes/largebuffer.h"
#include "classes/path.h"
#include "classes/replacement.h"
