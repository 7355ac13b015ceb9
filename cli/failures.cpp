/*
 * Turns a caught exception, or a component's message with the exception behind it, into the
 * TFailure that Report prints and keeps. ComponentFailure hands over to ExceptionFailure when
 * there is an exception and then replaces or extends its wording; without one it has only the
 * message text to go by, which it compares with OwnRefusals. The kind and the members come out the
 * same in both languages; the message follows the locale.
 */
#include "cli/failures.h"

#include <new>

#include "cli/clitext.h"
#include "rtl/sysutils.h"

namespace savetool {

namespace {

struct TOwnRefusal {
  const char* Japanese;  // as the component words it
  const char* English;
};

// Compared whole with the component's message, so a wording changed there must be changed here
// too; otherwise the refusal becomes kind "internal" and stays Japanese in an English run.
const TOwnRefusal OwnRefusals[] = {
    {"バックアップ対象のファイル名が指定されていません。", "no file to back up has been named."},
    {"復元先のファイル名が指定されていません。", "no file to restore to has been named."},
    {"復元もとのファイル名が指定されていません。", "no file to restore from has been named."},
    {"ファイル名にワイルドカードが含まれています。", "the file name contains wildcards (* or ?)."},
};

// The English sentence of a file error of the given operation.
std::string FileErrorEnglish(const char* operation, const std::string& path, int code) {
  const std::string failed = std::string("cannot ") + operation + " \"" + path + "\"";
  return code == 0 ? failed + "." : failed + ": " + SysErrorMessageEnglish(code).str() + ".";
}

// The layer's Japanese text in a Japanese run, the English one otherwise.
std::string InLocale(const AnsiString& japanese, const std::string& english) {
  return JapaneseLocale() ? japanese.str() : english;
}

}  // namespace

TFailure ExceptionFailure(const std::exception_ptr& error, const std::string& readPath, const std::string& writePath) {
  try {
    // The pointer must not be null, which ComponentFailure tests first. The first matching handler
    // wins, so bad_alloc has to stand before std::exception, its base.
    std::rethrow_exception(error);
  } catch (const EStreamError& e) {
    const char* operation = nullptr;
    const std::string* path = &readPath;
    if (dynamic_cast<const EFOpenError*>(&e)) {
      operation = "open";
    } else if (dynamic_cast<const EReadError*>(&e)) {
      operation = "read";
    } else if (dynamic_cast<const EFCreateError*>(&e)) {
      operation = "create";
      path = &writePath;
    } else if (dynamic_cast<const EWriteError*>(&e)) {
      operation = "write";
      path = &writePath;
    }
    // The file the layer itself names, where it names one: a failure in
    // the history concerns its own file, not the save.
    if (!e.Path().IsEmpty()) path = &e.Path().str();
    // Still null for a stream error of none of the four classes, which is then reported as
    // internal, without path or code.
    if (operation) {
      TJsonMembers members = {{"operation", JsonString(operation)}};
      for (auto& member : JsonPathMembers("path", *path)) members.push_back(std::move(member));
      members.emplace_back("code", std::to_string(e.ErrorCode()));
      return {"file", InLocale(e.Message(), FileErrorEnglish(operation, *path, e.ErrorCode())), members};
    }
    return {"internal", InLocale(e.Message(), "invalid position or size in the file image.")};
  } catch (const EOutOfMemory& e) {
    return {"memory", InLocale(e.Message(), "out of memory.")};
  } catch (const Exception& e) {
    return {"internal", e.Message().str()};
  } catch (const std::bad_alloc&) {
    return {"memory", Tr("メモリが不足しています。", "out of memory.")};
  } catch (const std::exception& e) {
    return {"internal", e.what()};
  }
}

TFailure ComponentFailure(const AnsiString& errMsg, const std::exception_ptr& error, const std::string& readPath,
                          const std::string& writePath, const char* leadEnglish) {
  if (error) {
    TFailure failure = ExceptionFailure(error, readPath, writePath);
    if (JapaneseLocale()) {
      // Replaces the text alone: the kind and the operation, path and code members stay as the
      // exception gave them.
      failure.Message = errMsg.str();
    } else if (leadEnglish) {
      // The inner parentheses build a std::string first; leadEnglish + "\n" on its own would add
      // two pointers and not compile.
      failure.Message = leadEnglish + ("\n" + failure.Message);
    }
    return failure;
  }
  for (const auto& refusal : OwnRefusals)
    if (errMsg == refusal.Japanese) return {"name", InLocale(errMsg, refusal.English)};
  return {"internal", errMsg.str()};
}

}  // namespace savetool
