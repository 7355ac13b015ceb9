#pragma once
// The Win32 backend: real Windows controls and GDI.

#include <memory>

#include "forms/widgetset.h"

namespace win32 {

std::unique_ptr<TWidgetSet> NewWidgetSet();

}  // namespace win32
