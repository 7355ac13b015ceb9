#pragma once
// UTF-8 <-> UTF-16 conversion for the boundary to the Win32 API.
//
// Windows file names are sequences of 16-bit units that need not be valid
// UTF-16: an unpaired surrogate is allowed. So that every such name survives
// the trip through an AnsiString and back, an unpaired surrogate is carried
// as its 3-byte generalised UTF-8 form (as WTF-8 does); two such forms that
// would make a pair are not read as one. Bytes that are not UTF-8 at all
// become U+FFFD, one per bad byte.

#include <cstdint>
#include <string>
#include <string_view>

#include "rtl/ansistring.h"

// Appends code point Cp as UTF-8 (its generalised form for a lone surrogate).
void AppendUtf8(std::string& out, uint32_t cp);

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

#ifdef _WIN32
// wchar_t is a UTF-16 unit on Windows; these are the forms the wide API takes.
std::wstring Utf8ToWide(const AnsiString& utf8);
AnsiString WideToUtf8(std::wstring_view wide);
#endif
