#pragma once
// Exceptions and the small string utilities of the runtime library.

#include <cstdint>
#include <exception>

#include "rtl/ansistring.h"

// The general error class. Every failure the platform layer reports is an
// Exception or one of its subclasses; Message() is Japanese user-facing text.
class Exception : public std::exception {
public:
  explicit Exception(AnsiString msg) : FMessage(std::move(msg)) {}
  const AnsiString& Message() const noexcept { return FMessage; }
  const char* what() const noexcept override { return FMessage.c_str(); }

private:
  AnsiString FMessage;
};

class EConvertError : public Exception { using Exception::Exception; };
class EOutOfMemory : public Exception { using Exception::Exception; };
// Operating-system call failures that are not file or registry specific.
class EOSError : public Exception { using Exception::Exception; };
class ERegistryException : public Exception { using Exception::Exception; };

// Stream and file failures carry the operating system's error code behind
// them (errno on POSIX, GetLastError() on Windows, or one of the codes
// below), 0 when there is none, so that a caller can tell the kind of
// failure apart from its Japanese text.
class EStreamError : public Exception {
public:
  explicit EStreamError(AnsiString msg, int code = 0, AnsiString path = AnsiString())
      : Exception(std::move(msg)), FErrorCode(code), FPath(std::move(path)) {}
  int ErrorCode() const noexcept { return FErrorCode; }
  // The file the failure concerns, "" when the message names none.
  const AnsiString& Path() const noexcept { return FPath; }

private:
  int FErrorCode;
  AnsiString FPath;
};
class EFOpenError : public EStreamError { using EStreamError::EStreamError; };
class EFCreateError : public EStreamError { using EStreamError::EStreamError; };
class EReadError : public EStreamError { using EStreamError::EStreamError; };
class EWriteError : public EStreamError { using EStreamError::EStreamError; };

// Reasons of the file layer's own that the system has no code for. They
// carry the bit that marks codes an application defines, so that they never
// equal an errno or a system error code.
constexpr int ErrorNotRegularFile = 0x20000001;  // a FIFO, a device, a socket
constexpr int ErrorSymbolicLink = 0x20000002;    // a link where the program keeps a file of its own
constexpr int ErrorSameFile = 0x20000003;        // a copy onto the file it copies
constexpr int ErrorNotPrivate = 0x20000004;      // a folder of the program's own that others could change
// The text of one of the codes above, or "" for any other code.
AnsiString FileLayerReason(int code);
// The same in English.
AnsiString FileLayerReasonEnglish(int code);

// A 32-bit signed decimal number with an optional leading '+' or '-'.
// Anything else (blanks, other digits, an empty text, overflow) raises
// EConvertError naming the text.
int32_t StrToInt(const AnsiString& s);
// Like StrToInt, but gives Default instead of raising.
int32_t StrToIntDef(const AnsiString& s, int32_t def);

// The text with the full-width forms a Japanese input method types numbers
// in replaced by their ASCII forms: the digits "０" to "９", "＋", the minus
// ("－", and the minus sign U+2212) and the solidus "／". Everything else is
// kept as it is.
AnsiString HalfWidthDigits(const AnsiString& s);
// A number as the user typed it: StrToInt of the text with HalfWidthDigits,
// so that "１２" and "－１" read as 12 and -1. The error names the text as
// it was typed.
int32_t TypedStrToInt(const AnsiString& s);
AnsiString IntToStr(int64_t value);

// Strips bytes of codes 0 to 32 (control characters and the space) at both
// ends. Multi-byte characters such as the full-width space are kept.
AnsiString Trim(const AnsiString& s);

// The operating system's reason for an error code (errno on POSIX,
// GetLastError() on Windows), as a short Japanese text.
AnsiString SysErrorMessage(int code);
// The same reason in English, worded as strerror() words it (no full stop),
// for a program whose messages follow the locale.
AnsiString SysErrorMessageEnglish(int code);

// Message texts of the file errors, naming the path and the system's reason.
AnsiString FileOpenErrorText(const AnsiString& path, int code);
AnsiString FileCreateErrorText(const AnsiString& path, int code);
AnsiString FileReadErrorText(const AnsiString& path, int code);
AnsiString FileWriteErrorText(const AnsiString& path, int code);
// A file larger than the reader can take (MaxSize bytes).
AnsiString FileTooLargeText(const AnsiString& path, uint64_t maxSize);
// The same texts as exceptions that carry the code.
inline EFOpenError FileOpenError(const AnsiString& path, int code) {
  return EFOpenError(FileOpenErrorText(path, code), code, path);
}
inline EFCreateError FileCreateError(const AnsiString& path, int code) {
  return EFCreateError(FileCreateErrorText(path, code), code, path);
}
inline EReadError FileReadError(const AnsiString& path, int code) {
  return EReadError(FileReadErrorText(path, code), code, path);
}
inline EWriteError FileWriteError(const AnsiString& path, int code) {
  return EWriteError(FileWriteErrorText(path, code), code, path);
}
