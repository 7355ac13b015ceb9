/*
 * Forwards the background mode to the device context, or returns 0 without one.
 */
#include "sys/sys.h"

namespace sys {

int SetBkMode(HDC dc, int mode) { return dc ? dc->SetBkMode(mode) : 0; }

}  // namespace sys
