// savetool backups FILE [--json]
//
// Lists the backup history of FILE, newest first: each copy's number and ID
// (either names it for restore --from), when it was made, its size, and how
// many statistics differ from FILE as it is now.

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
#include "savecore/backuphistory.h"
#include "savecore/savehistory.h"

namespace savetool {

namespace {

constexpr TOptionSpec BackupsOptions[] = {{"--json", false}};

}  // namespace

// Finds the history folder, lists the copies, counts their differences from the current file, then
// builds the whole output before printing it. Failing to find or list the history ends the
// command; failing to read the current file or a single copy only warns, and the exit code stays
// ExitOk.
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
  savehistory::THistoryList list;
  try {
    list = savehistory::ListHistory(history, AnsiString(file));
  } catch (const Exception&) {
    Report(ExceptionFailure(std::current_exception(), history.Root().str(), history.Root().str()));
    return ExitFailed;
  }
  // These are references into the list, not copies, so the counts that CompareWith puts there
  // afterwards are seen through them.
  const AnsiString& folder = list.Folder;
  const std::vector<savehistory::TListedCopy>& copies = list.Copies;

  // The differences are counted against the file as it is now, when it can
  // be read; a copy that cannot be read shows none.
  if (!copies.empty()) {
    try {
      // The current file is read before CompareWith is entered, so when the reading throws, no
      // comparison starts and the listing goes on without counts.
      savehistory::CompareWith(list, savehistory::ReadStatistics(AnsiString(file), TFileRole::UserFile));
    } catch (const Exception&) {
      PrintError(std::string(Tr("警告: ", "warning: ")) + ExceptionFailure(std::current_exception(), file, file).Message +
                 Tr(" 現在のファイルとの違いは数えていません。", " The differences from it are not counted."));
    }
  }
  for (const auto& copy : copies)
    if (copy.Error)
      PrintError(std::string(Tr("警告: ", "warning: ")) +
                 ExceptionFailure(copy.Error, copy.Entry.FileName.str(), copy.Entry.FileName.str()).Message);
  // An empty result means that no count is known, which must stay distinct from 0, a copy with the
  // same statistics. It is shown as null in JSON and as "-" in the table.
  const auto differing = [&](std::size_t i) -> std::optional<std::size_t> { return copies[i].Differing; };

  std::string out;
  if (json) {
    out = "{" + JsonPath("file", file) + ", " +
          (folder.IsEmpty() ? std::string("\"folder\": null") : JsonPath("folder", folder.str())) + ", \"backups\": [";
    for (std::size_t i = 0; i < copies.size(); ++i) {
      const THistoryEntry& c = copies[i].Entry;
      // The number is the position in the list, counted from 1, so the table and the JSON must
      // both walk the copies in the same order. The separator goes before each entry but the
      // first, which leaves no trailing comma.
      out += std::string(i ? ",\n" : "\n") + "  {\"number\": " + std::to_string(i + 1) +
             ", \"id\": " + JsonString(c.Id.str()) + ", \"time\": " + JsonString(savehistory::TimeText(c.Time, true)) +
             ", \"size\": " + std::to_string(c.Size) + ", \"differing_statistics\": " +
             (differing(i) ? std::to_string(*differing(i)) : std::string("null")) +
             ", " + JsonPath("path", c.FileName.str()) + "}";
    }
    // Without copies the array closes on the same line, as "[]", since no entry has started a new
    // line.
    out += copies.empty() ? "]}\n" : "\n]}\n";
  } else if (copies.empty()) {
    // The sentence is split around the file name because the two languages place it differently:
    // Japanese begins with it, English ends with it. Having no history is an answer, not a
    // failure.
    out = std::string(Tr("\"", "There is no backup history of \"")) + file +
          Tr("\" のバックアップ履歴はありません。\n", "\".\n") + Tr("履歴の場所: ", "The history is kept in: ") +
          history.Root().str() + "\n";
  } else {
    out = std::string(Tr("バックアップ履歴: ", "Backup history: ")) + folder.str() + "\n";
    using TAlign = TTextTable::TAlign;
    // One alignment per cell of the rows below; Render drops cells beyond them, so a new column
    // needs an entry here too.
    TTextTable table({TAlign::Right, TAlign::Left, TAlign::Left, TAlign::Right, TAlign::Right});
    table.AddRow({Tr("番号", "No."), "ID", Tr("日時", "Time"), Tr("サイズ", "Size"),
                  Tr("異なる能力値", "Differing statistics")});
    for (std::size_t i = 0; i < copies.size(); ++i)
      table.AddRow({std::to_string(i + 1), copies[i].Entry.Id.str(), savehistory::TimeText(copies[i].Entry.Time, false),
                    std::to_string(copies[i].Entry.Size), differing(i) ? std::to_string(*differing(i)) : "-"});
    out += table.Render();
  }
  Print(out);
  return ExitOk;
}

}  // namespace savetool
