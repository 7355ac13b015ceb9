#pragma once
// Failures of the file layer and of the components, worded in the locale's
// language. The layer's own texts, and the components' messages built from
// them, are Japanese: in Japanese they are reported as they stand, in
// English savetool words the same from the exception's class (open, create,
// read, write), the path it concerns and the system's reason.

#include <exception>
#include <string>

#include "cli/output.h"
#include "rtl/ansistring.h"

namespace savetool {

// The failure an exception tells, mostly one of the file layer: the file it
// concerns is the one the exception names, else ReadPath for an open or
// read error and WritePath for a create or write error (the same path when
// a load or save names one file; a copy's source and destination).
TFailure ExceptionFailure(const std::exception_ptr& error, const std::string& readPath, const std::string& writePath);

// A component's failure from its ErrMsg and LastError(). With an exception
// behind it, as ExceptionFailure, the English led by LeadEnglish where the
// component's text leads with a line of its own ("バックアップ処理で..."). A
// refusal of the component's own (a file name missing or with wildcards)
// has a text of its own in English too.
TFailure ComponentFailure(const AnsiString& errMsg, const std::exception_ptr& error, const std::string& readPath,
                          const std::string& writePath, const char* leadEnglish = nullptr);

}  // namespace savetool
