// savetool show FILE [--slot N] [--char NAME|NUMBER] [--json]

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "cli/cliargs.h"
#include "cli/clitext.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "cli/saveaccess.h"

namespace savetool {

namespace {

// The flag tells whether the option takes a value.
constexpr TOptionSpec ShowOptions[] = {{"--slot", true}, {"--char", true}, {"--json", false}};

using TAlign = TTextTable::TAlign;

// The Vitality cells "a/b" of the rows, with the slash at the same place in
// every row and the widest right-hand value ending the cell, so that the
// values end where the right-aligned header does.
std::vector<std::string> VitalityCells(TQorFileDump& image, int firstSlot, int lastSlot, int firstTab, int lastTab) {
  // The numbers are kept as text until all rows are seen, since the padding depends on the widest
  // value on each side. With 5/100 and 50/99 the widths are 2 and 3, and the cells become " 5/100"
  // and "50/99 ". Being equally long, they keep their slashes in line when the table aligns the
  // column.
  std::vector<std::pair<std::string, std::string>> values;
  std::size_t leftWidth = 0, rightWidth = 0;
  for (int slot = firstSlot; slot <= lastSlot; ++slot)
    for (int tab = firstTab; tab <= lastTab; ++tab) {
      values.emplace_back(std::to_string(ReadField(image, slot, tab, VitalityLeft)),
                          std::to_string(ReadField(image, slot, tab, VitalityRight)));
      leftWidth = std::max(leftWidth, values.back().first.size());
      rightWidth = std::max(rightWidth, values.back().second.size());
    }
  std::vector<std::string> cells;
  for (const auto& [left, right] : values)
    cells.push_back(std::string(leftWidth - left.size(), ' ') + left + "/" + right +
                    std::string(rightWidth - right.size(), ' '));
  return cells;
}

std::string Table(TQorFileDump& image, int firstSlot, int lastSlot, int firstTab, int lastTab) {
  // Two name columns, then one per field, with the two Vitality fields counted as one. The header
  // and the rows below must skip the same field, or the values would shift under the wrong titles.
  TTextTable table({TAlign::Left, TAlign::Left, TAlign::Right, TAlign::Right, TAlign::Right, TAlign::Right,
                    TAlign::Right, TAlign::Right});
  std::vector<std::string> header = {Tr("スロット", "Slot"), Tr("キャラクター", "Character")};
  for (std::size_t f = 0; f < savelayout::Fields.size(); ++f)
    if (f != VitalityRight) header.push_back(StatisticName(f));  // both Vitality values share a column
  table.AddRow(header);
  const std::vector<std::string> vitality = VitalityCells(image, firstSlot, lastSlot, firstTab, lastTab);
  // Index into the Vitality cells, which were made slot by slot and character by character. The
  // loops here must keep that order.
  std::size_t row = 0;
  for (int slot = firstSlot; slot <= lastSlot; ++slot)
    for (int tab = firstTab; tab <= lastTab; ++tab) {
      std::vector<std::string> cells = {SlotCaption(slot), savelayout::TabCaptions[static_cast<std::size_t>(tab)]};
      for (std::size_t f = 0; f < savelayout::Fields.size(); ++f) {
        // The left field brings the combined cell and the right one adds nothing.
        if (f == VitalityLeft) cells.push_back(vitality[row]);
        else if (f != VitalityRight) cells.push_back(std::to_string(ReadField(image, slot, tab, f)));
      }
      ++row;
      table.AddRow(cells);
    }
  return table.Render();
}

// Writes the chosen slots and characters as nested arrays. Unlike the table, it gives the two
// Vitality values as separate members.
std::string Json(TQorFileDump& image, int firstSlot, int lastSlot, int firstTab, int lastTab) {
  std::string out = "{" + JsonPath("file", image.FileName().str()) +
                    ", \"size\": " + std::to_string(image.ImageSize()) + ", \"slots\": [\n";
  for (int slot = firstSlot; slot <= lastSlot; ++slot) {
    out += "  {\"slot\": " + std::to_string(slot + 1) + ", \"characters\": [\n";
    for (int tab = firstTab; tab <= lastTab; ++tab) {
      // Slots and characters are counted from 0 inside and from 1 in the output. The record offset
      // is dereferenced directly, so both indexes must lie within the layout.
      out += "    {\"character\": " + std::to_string(tab + 1) +
             ", \"name\": " + JsonString(savelayout::TabCaptions[static_cast<std::size_t>(tab)]) +
             ", \"offset\": " + std::to_string(*savelayout::RecordOffset(slot, tab));
      for (std::size_t f = 0; f < savelayout::Fields.size(); ++f)
        out += std::string(", \"") + Statistics[f].Key + "\": " + std::to_string(ReadField(image, slot, tab, f));
      // The comma depends on the last character of the chosen range, not of the layout: with
      // --char the range holds one character, and its object gets none.
      out += tab < lastTab ? "},\n" : "}\n";
    }
    out += slot < lastSlot ? "  ]},\n" : "  ]}\n";
  }
  return out + "]}\n";
}

}  // namespace

int RunShow(const TArgs& args) {
  const TParsedArgs parsed = ParseArgs(args, ShowOptions);
  ExpectPositional(parsed, 1, "ファイル", "FILE");
  // Both ranges include their ends and cover everything by default. An option sets both ends to
  // the same index, so the output code needs no special case for a single slot or character.
  int firstSlot = 0, lastSlot = savelayout::SlotCount - 1;
  int firstTab = 0, lastTab = savelayout::TabCount - 1;
  if (const auto* slot = parsed.Value("--slot")) firstSlot = lastSlot = ParseSlot(*slot);
  if (const auto* name = parsed.Value("--char")) firstTab = lastTab = ParseCharacter(*name);

  TComponent owner(nullptr);
  // The image belongs to owner, which frees it on every return from here on.
  auto* image = new TQorFileDump(&owner);
  // The image must be loaded before its length is checked or its fields are read; a failed load
  // ends the command without output from Print.
  if (!LoadSave(*image, parsed.Positional[0])) return ExitFailed;
  // A short file is still shown: this only warns, and the exit code stays ExitOk.
  WarnIfShort(*image, "足りないバイトは 0 として表示します。", "Missing bytes show as 0.");

  const std::string out = parsed.Has("--json") ? Json(*image, firstSlot, lastSlot, firstTab, lastTab)
                                               : Table(*image, firstSlot, lastSlot, firstTab, lastTab);
  Print(out);
  return ExitOk;
}

}  // namespace savetool
