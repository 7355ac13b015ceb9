#pragma once
// The kinds of event handler a control or form holds.

#include <functional>
#include <vector>

#include "rtl/ansistring.h"

class TObject;

using TNotifyEvent = std::function<void(TObject* Sender)>;

enum class TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
// Asked before a form closes; setting CanClose to false keeps it open.
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;
// Files dropped onto a form from another program, by their paths.
using TDropFilesEvent = std::function<void(TObject* Sender, const std::vector<AnsiString>& FileNames)>;
