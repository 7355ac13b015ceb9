// savetool diff A B [--json]
//
// Compares the statistics as the window shows them (a byte beyond the end of
// a file reads as 0), then every other byte position up to the longer file's
// length; a position that only one file has counts as differing. The exit
// code answers as cmp's does: the same files, different ones, or trouble.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cliargs.h"
#include "cli/clitext.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "cli/saveaccess.h"

namespace savetool {

namespace {

constexpr TOptionSpec DiffOptions[] = {{"--json", false}};

struct TDifference {
  int Slot, Tab;
  std::size_t Field;
  int A, B;
};

int64_t CountOtherBytes(TQorFileDump& a, TQorFileDump& b) {
  const int64_t sizeA = a.ImageSize(), sizeB = b.ImageSize();
  const int64_t longer = std::max(sizeA, sizeB);
  std::vector<bool> isField(static_cast<std::size_t>(std::max<int64_t>(longer, FullSaveSize)), false);
  for (int slot = 0; slot < savelayout::SlotCount; ++slot)
    for (int tab = 0; tab < savelayout::TabCount; ++tab)
      for (std::size_t f = 0; f < savelayout::Fields.size(); ++f)
        isField[static_cast<std::size_t>(FieldOffset(slot, tab, f))] = true;
  int64_t count = 0;
  for (int64_t i = 0; i < longer; ++i) {
    if (isField[static_cast<std::size_t>(i)]) continue;
    if (i >= sizeA || i >= sizeB || a.ImageData()[i] != b.ImageData()[i]) ++count;
  }
  return count;
}

}  // namespace

int RunDiff(const TArgs& args) {
  AnswerByExitCode();
  const TParsedArgs parsed = ParseArgs(args, DiffOptions);
  ExpectPositional(parsed, 2, "ファイル A と B", "FILES A and B");
  TComponent owner(nullptr);
  auto* a = new TQorFileDump(&owner);
  auto* b = new TQorFileDump(&owner);
  if (!LoadSave(*a, parsed.Positional[0]) || !LoadSave(*b, parsed.Positional[1])) return FailureCode();

  std::vector<TDifference> diffs;
  for (int slot = 0; slot < savelayout::SlotCount; ++slot)
    for (int tab = 0; tab < savelayout::TabCount; ++tab)
      for (std::size_t f = 0; f < savelayout::Fields.size(); ++f) {
        const int va = ReadField(*a, slot, tab, f), vb = ReadField(*b, slot, tab, f);
        if (va != vb) diffs.push_back({slot, tab, f, va, vb});
      }
  const int64_t others = CountOtherBytes(*a, *b);
  const std::string sizes[2] = {std::to_string(a->ImageSize()), std::to_string(b->ImageSize())};
  // A field beyond the end of the shorter file reads as 0 there and is no
  // other byte either: only the lengths tell such files apart.
  const bool identical = diffs.empty() && others == 0 && sizes[0] == sizes[1];

  std::string out;
  if (parsed.Has("--json")) {
    out = "{" + JsonPath("a", parsed.Positional[0]) + ", " + JsonPath("b", parsed.Positional[1]) +
          ", \"size_a\": " + sizes[0] + ", \"size_b\": " + sizes[1] + ", \"statistics\": [";
    for (std::size_t i = 0; i < diffs.size(); ++i) {
      const auto& d = diffs[i];
      out += std::string(i ? ",\n" : "\n") + "  " + FieldJson(d.Slot, d.Tab, d.Field, "a", d.A, "b", d.B);
    }
    out += std::string(diffs.empty() ? "]" : "\n]") + ", \"other_bytes\": " + std::to_string(others) +
           ", \"identical\": " + (identical ? "true" : "false") + "}\n";
  } else {
    out = "A: " + parsed.Positional[0] + "\nB: " + parsed.Positional[1] + "\n";
    if (diffs.empty()) {
      out += Tr("統計値に違いはありません。\n", "No statistic differs.\n");
    } else {
      using TAlign = TTextTable::TAlign;
      TTextTable table({TAlign::Left, TAlign::Left, TAlign::Left, TAlign::Right, TAlign::Right, TAlign::Right});
      table.AddRow({Tr("スロット", "Slot"), Tr("キャラクター", "Character"), Tr("項目", "Statistic"),
                    Tr("位置", "Offset"), "A", "B"});
      for (const auto& d : diffs)
        table.AddRow({SlotCaption(d.Slot), savelayout::TabCaptions[static_cast<std::size_t>(d.Tab)],
                      FieldLabel(d.Field), std::to_string(FieldOffset(d.Slot, d.Tab, d.Field)),
                      std::to_string(d.A), std::to_string(d.B)});
      out += table.Render();
    }
    if (sizes[0] != sizes[1])
      out += std::string(Tr("長さ: A ", "Length: A ")) + sizes[0] + Tr(" バイト、B ", " bytes, B ") + sizes[1] +
             Tr(" バイト\n", " bytes\n");
    out += std::string(Tr("その他の異なるバイト: ", "Other bytes that differ: ")) + std::to_string(others) + "\n";
  }
  Print(out);
  return identical ? ExitOk : ExitDiffers;
}

}  // namespace savetool
