// savetool backups FILE [--json]
//
// Lists the backup history of FILE, newest first: each copy's number and ID
// (either names it for restore --from), when it was made, its size, and how
// many statistics differ from FILE as it is now.

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "classes/file.h"
#include "cli/cliargs.h"
#include "cli/clitext.h"
#include "cli/commands.h"
#include "cli/failures.h"
#include "cli/savewrite.h"
#include "cli/output.h"
#include "cli/saveaccess.h"
#include "components/backuphistory.h"

namespace savetool {

namespace {

constexpr TOptionSpec BackupsOptions[] = {{"--json", false}};
constexpr std::size_t MaxSaveSize = 0x7FFFFFFF;

using TBytes = std::vector<uint8_t>;

// Statistics whose bytes differ, a byte beyond the end of a file reading as 0.
int DifferingStatistics(const TBytes& a, const TBytes& b) {
  const auto at = [](const TBytes& bytes, int32_t offset) {
    return static_cast<std::size_t>(offset) < bytes.size() ? bytes[static_cast<std::size_t>(offset)] : uint8_t{0};
  };
  int count = 0;
  for (int slot = 0; slot < savelayout::SlotCount; ++slot)
    for (int tab = 0; tab < savelayout::TabCount; ++tab)
      for (std::size_t f = 0; f < savelayout::Fields.size(); ++f) {
        const int32_t offset = FieldOffset(slot, tab, f);
        count += at(a, offset) != at(b, offset);
      }
  return count;
}

// "2025-01-14 15:30:12" in the local time zone, or in UTC as
// "2025-01-14T15:30:12.123Z".
std::string TimeText(int64_t millis, bool utc) {
  const std::time_t seconds = static_cast<std::time_t>(millis / 1000);
  const std::tm* parts = utc ? std::gmtime(&seconds) : std::localtime(&seconds);
  if (!parts) return "?";
  char text[40];
  if (utc) {
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", parts);
    return std::string(text) + "." + std::to_string(1000 + millis % 1000).substr(1) + "Z";
  }
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", parts);
  return text;
}

}  // namespace

int RunBackups(const TArgs& args) {
  const TParsedArgs parsed = ParseArgs(args, BackupsOptions);
  ExpectPositional(parsed, 1, "ファイル", "FILE");
  const std::string& file = parsed.Positional[0];
  const bool json = parsed.Has("--json");

  const TBackUpHistory history;
  if (history.Root().IsEmpty()) {
    Report({"file", NoHistoryFolderText()});
    return ExitFailed;
  }
  std::vector<THistoryEntry> copies;
  AnsiString folder;
  try {
    folder = history.FolderOf(AnsiString(file));
    copies = history.Entries(AnsiString(file));
  } catch (const Exception&) {
    Report(ExceptionFailure(std::current_exception(), history.Root().str(), history.Root().str()));
    return ExitFailed;
  }

  // The differences are counted against the file as it is now, when it can
  // be read; a copy that cannot be read shows none.
  std::optional<TBytes> current;
  if (!copies.empty()) {
    try {
      current = ReadWholeFile(AnsiString(file), MaxSaveSize);
    } catch (const Exception&) {
      PrintError(std::string(Tr("警告: ", "warning: ")) + ExceptionFailure(std::current_exception(), file, file).Message +
                 Tr(" 現在のファイルとの違いは数えていません。", " The differences from it are not counted."));
    }
  }
  std::vector<std::optional<int>> differing;
  for (const auto& copy : copies) {
    std::optional<int> count;
    if (current) {
      try {
        count = DifferingStatistics(*current, ReadWholeFile(copy.FileName, MaxSaveSize, TFileRole::OwnFile));
      } catch (const Exception&) {
        PrintError(std::string(Tr("警告: ", "warning: ")) +
                   ExceptionFailure(std::current_exception(), copy.FileName.str(), copy.FileName.str()).Message);
      }
    }
    differing.push_back(count);
  }

  std::string out;
  if (json) {
    out = "{" + JsonPath("file", file) + ", " +
          (folder.IsEmpty() ? std::string("\"folder\": null") : JsonPath("folder", folder.str())) + ", \"backups\": [";
    for (std::size_t i = 0; i < copies.size(); ++i) {
      const auto& c = copies[i];
      out += std::string(i ? ",\n" : "\n") + "  {\"number\": " + std::to_string(i + 1) +
             ", \"id\": " + JsonString(c.Id.str()) + ", \"time\": " + JsonString(TimeText(c.Time, true)) +
             ", \"size\": " + std::to_string(c.Size) + ", \"differing_statistics\": " +
             (differing[i] ? std::to_string(*differing[i]) : std::string("null")) +
             ", " + JsonPath("path", c.FileName.str()) + "}";
    }
    out += copies.empty() ? "]}\n" : "\n]}\n";
  } else if (copies.empty()) {
    out = std::string(Tr("\"", "There is no backup history of \"")) + file +
          Tr("\" のバックアップ履歴はありません。\n", "\".\n") + Tr("履歴の場所: ", "The history is kept in: ") +
          history.Root().str() + "\n";
  } else {
    out = std::string(Tr("バックアップ履歴: ", "Backup history: ")) + folder.str() + "\n";
    using TAlign = TTextTable::TAlign;
    TTextTable table({TAlign::Right, TAlign::Left, TAlign::Left, TAlign::Right, TAlign::Right});
    table.AddRow({Tr("番号", "No."), "ID", Tr("日時", "Time"), Tr("サイズ", "Size"),
                  Tr("異なる能力値", "Differing statistics")});
    for (std::size_t i = 0; i < copies.size(); ++i)
      table.AddRow({std::to_string(i + 1), copies[i].Id.str(), TimeText(copies[i].Time, false),
                    std::to_string(copies[i].Size), differing[i] ? std::to_string(*differing[i]) : "-"});
    out += table.Render();
  }
  Print(out);
  return ExitOk;
}

}  // namespace savetool
