// savetool set FILE (--slot N | --all-slots) --char NAME|NUMBER [--level V]
//              [--vitality V/V] [--att V] [--def V] [--dex V] [--mov V]
//              [--dry-run] [--json]

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/cliargs.h"
#include "cli/clitext.h"
#include "cli/commands.h"
#include "cli/failures.h"
#include "cli/savewrite.h"
#include "cli/output.h"
#include "cli/saveaccess.h"
#include "savecore/qorbkup.h"
#include "savecore/savelock.h"
#include "savecore/savetransaction.h"

namespace savetool {

namespace {

// The bool tells whether the option takes a value. RunSet and ParseValues look the statistic
// options up by the Option text in Statistics, so a name spelled here must match the one there.
constexpr TOptionSpec SetOptions[] = {
    {"--slot", true}, {"--all-slots", false}, {"--char", true}, {"--level", true}, {"--vitality", true},
    {"--att", true},  {"--def", true},        {"--dex", true},  {"--mov", true},   {"--dry-run", false},
    {"--json", false},
};

using TValues = std::array<std::optional<int32_t>, savelayout::Fields.size()>;

// One field whose stored value would really change; RunSet makes none where old and new are equal.
// Slot and Tab count from 0, and Field indexes both savelayout::Fields and Statistics.
struct TChange {
  int Slot, Tab;
  std::size_t Field;
  int Old, New;
};

// Reports a refused value: the option with its value as given, the
// statistic where the refusal is one statistic's, and why.
void RefuseValue(const char* option, const std::string& given, std::optional<std::size_t> field,
                 const std::string& why) {
  std::string what = std::string(option) + " " + given + (field ? " (" + FieldLabel(*field) + ")" : "") + ": ";
  std::vector<std::pair<std::string, std::string>> members = {{"option", JsonString(option)},
                                                               {"value", JsonString(given)}};
  if (field) members.emplace_back("statistic", JsonString(Statistics[*field].Key));
  Report({"value", what + why, members});
}

// A value as the window takes it from an edit box: blanks stripped, then a
// decimal integer (full-width digits taken as theirs) within the field's
// range. Text is the value, Given the option's value it comes from.
std::optional<int32_t> ParseValue(const std::string& text, std::size_t field, const std::string& given) {
  const auto& f = savelayout::Fields[field];
  const char* option = Statistics[field].Option;
  const AnsiString number = Trim(AnsiString(text));
  int32_t value;
  try {
    value = TypedStrToInt(number);
  } catch (const EConvertError& e) {
    RefuseValue(option, given, field,
                JapaneseLocale() ? e.Message().str() : "'" + number.str() + "' is not a valid integer.");
    return std::nullopt;
  }
  if (value < f.Min || value > f.Max) {
    RefuseValue(option, given, field,
                JapaneseLocale() ? savelayout::RangeMessage(f)
                                 : "invalid value; the valid values are " + std::to_string(f.Min) + " to " +
                                       std::to_string(f.Max) + ".");
    return std::nullopt;
  }
  return value;
}

// "--vitality LEFT/RIGHT"; an empty side leaves that value as it is.
bool ParseVitality(const TParsedArgs& parsed, TValues& values) {
  const auto* given = parsed.Value("--vitality");
  if (!given) return true;
  const std::string text = HalfWidthDigits(AnsiString(*given)).str();
  const auto slash = text.find('/');
  const std::string left = slash == std::string::npos ? "" : text.substr(0, slash);
  const std::string right = slash == std::string::npos ? "" : text.substr(slash + 1);
  if (slash == std::string::npos || right.find('/') != std::string::npos ||
      (Trim(AnsiString(left)).IsEmpty() && Trim(AnsiString(right)).IsEmpty())) {
    RefuseValue("--vitality", *given, std::nullopt,
                Tr("左右の値を「/」で区切って指定してください（例: 50/99、片方だけなら 50/ か /99）。",
                   "give the values left and right of the slash, e.g. 50/99 (or 50/ or /99 for one)."));
    return false;
  }
  bool ok = true;
  for (std::size_t f : {VitalityLeft, VitalityRight}) {
    const std::string& side = f == VitalityLeft ? left : right;
    if (Trim(AnsiString(side)).IsEmpty()) continue;
    values[f] = ParseValue(side, f, *given);
    ok = ok && values[f].has_value();
  }
  return ok;
}

// The values given on the command line; false when any was refused (each
// refusal reported). Every option is checked, so all refusals show at once.
bool ParseValues(const TParsedArgs& parsed, TValues& values) {
  // An empty optional in values can mean not given as well as refused, so refusals have to be
  // carried in this flag.
  bool ok = true;
  for (std::size_t f = 0; f < savelayout::Fields.size(); ++f) {
    // ParseVitality stands left of && so that it runs, and reports, even after an earlier refusal.
    // It fills both Vitality fields, which the next line then skips.
    if (f == VitalityLeft) ok = ParseVitality(parsed, values) && ok;
    if (f == VitalityLeft || f == VitalityRight) continue;
    if (const auto* text = parsed.Value(Statistics[f].Option)) {
      values[f] = ParseValue(*text, f, *text);
      ok = ok && values[f].has_value();
    }
  }
  return ok;
}

std::string ChangeTable(const std::vector<TChange>& changes) {
  using TAlign = TTextTable::TAlign;
  TTextTable table({TAlign::Left, TAlign::Left, TAlign::Left, TAlign::Right, TAlign::Right, TAlign::Right});
  table.AddRow({Tr("スロット", "Slot"), Tr("キャラクター", "Character"), Tr("項目", "Statistic"),
                Tr("位置", "Offset"), Tr("旧値", "Old"), Tr("新値", "New")});
  for (const auto& c : changes)
    table.AddRow({SlotCaption(c.Slot), savelayout::TabCaptions[static_cast<std::size_t>(c.Tab)], FieldLabel(c.Field),
                  std::to_string(FieldOffset(c.Slot, c.Tab, c.Field)), std::to_string(c.Old),
                  std::to_string(c.New)});
  return table.Render();
}

std::string ChangeJson(const std::string& file, const std::vector<TChange>& changes, bool dryRun, bool written,
                       const std::string& backup) {
  std::string out = "{" + JsonPath("file", file) + ", \"dry_run\": " + (dryRun ? "true" : "false") +
                    ", \"written\": " + (written ? "true" : "false") + ", " +
                    (written ? JsonPath("backup", backup) : std::string("\"backup\": null")) + ", \"changes\": [";
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const auto& c = changes[i];
    out += std::string(i ? ",\n" : "\n") + "  " + FieldJson(c.Slot, c.Tab, c.Field, "old", c.Old, "new", c.New);
  }
  return out + (changes.empty() ? "]}\n" : "\n]}\n");
}

}  // namespace

int RunSet(const TArgs& args) {
  const TParsedArgs parsed = ParseArgs(args, SetOptions);
  ExpectPositional(parsed, 1, "ファイル", "FILE");
  const std::string& file = parsed.Positional[0];
  if (parsed.Has("--slot") == parsed.Has("--all-slots"))
    throw TUsageError(Tr("--slot N か --all-slots のどちらか一つを指定してください。",
                         "give either --slot N or --all-slots."));
  if (!parsed.Has("--char")) throw TUsageError(Tr("--char を指定してください。", "--char is missing."));
  std::vector<int> slots;
  if (const auto* slot = parsed.Value("--slot")) {
    slots.push_back(ParseSlot(*slot));
  } else {
    for (int s = 0; s < savelayout::SlotCount; ++s) slots.push_back(s);
  }
  const int tab = ParseCharacter(*parsed.Value("--char"));
  bool anyValue = false;
  for (const auto& stat : Statistics) anyValue = anyValue || parsed.Has(stat.Option);
  if (!anyValue)
    throw TUsageError(Tr("変更する値がありません（--level、--vitality、--att、--def、--dex、--mov）。",
                         "no value to change (--level, --vitality, --att, --def, --dex, --mov)."));

  TValues values;
  if (!ParseValues(parsed, values)) return ExitFailed;

  const bool json = parsed.Has("--json");
  const bool dryRun = parsed.Has("--dry-run");
  // The lock of the save, held from before the read to after the save: no
  // other writer of ours can change the file meanwhile.
  TSaveLock lock;
  if (!dryRun && !TakeSaveLock(lock, file)) return ExitFailed;

  TComponent owner(nullptr);
  auto* image = new TQorFileDump(&owner);
  if (!LoadSave(*image, file)) return ExitFailed;

  std::vector<TChange> changes;
  for (int slot : slots)
    for (std::size_t f = 0; f < values.size(); ++f) {
      if (!values[f]) continue;
      const int old = ReadField(*image, slot, tab, f);
      if (old != *values[f]) changes.push_back({slot, tab, f, old, *values[f]});
    }

  // Writing nothing also keeps the existing backup, which a write would replace.
  if (changes.empty()) {
    Print(json ? ChangeJson(file, changes, dryRun, false, "")
               : Tr("変更はありません。ファイルはそのままです。\n", "Nothing to change; the file is left as it is.\n"));
    return ExitOk;
  }
  WarnIfShort(*image, "書き込む値の位置までファイルが伸びます。", "The file grows up to the bytes written.");
  if (!json) Print(ChangeTable(changes));
  if (dryRun) {
    Print(json ? ChangeJson(file, changes, true, false, "")
               : Tr("--dry-run のため書き込みませんでした。\n", "--dry-run: nothing written.\n"));
    return ExitOk;
  }

  if (RefusedForItsEnds(file)) return ExitFailed;
  auto* backup = new TQorBackUpFile(&owner);
  backup->SetBackUpFileName("");
  for (const auto& c : changes) WriteField(*image, c.Slot, c.Tab, c.Field, c.New);
  // Only the game can have changed the file since it was read, the lock
  // keeping our own writers out: the values set go onto its new content.
  auto* transaction = new TSaveTransaction(&owner);
  transaction->SetImage(image);
  transaction->SetBackUp(backup);
  transaction->SetHeldLock(&lock);
  transaction->OnOutsideChange = [](TObject*) { return TOutsideChange::Merge; };
  if (transaction->Write() != TSaveTransaction::TResult::Written) {
    ReportWriteFailure(*transaction);
    return ExitFailed;
  }
  if (transaction->Merged())
    PrintError(Tr("警告: 読み込んだ後にファイルがほかのプログラム（ゲームなど）に書き換えられていたため、指定した値だけをその新しい内容に書き込みました。上の旧値は最初に読み込んだときの値です。",
                  "warning: another program (the game?) changed the file after it was read; only the values given "
                  "were written onto its new content. The old values above are those first read."));
  WarnIfNotKept(*transaction);
  NoteFileChanged();
  const std::string backupName = transaction->BackUpFileName().str();
  Print(json ? ChangeJson(file, changes, false, true, backupName)
             : std::string(Tr("データを書き換えました。バックアップ: ", "The data has been rewritten. Backup: ")) +
                   backupName + "\n");
  return ExitOk;
}

}  // namespace savetool
