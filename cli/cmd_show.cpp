// savetool show FILE [--slot N] [--char NAME|NUMBER] [--json]

#include <cstdio>
#include <string>

#include "cli/cliargs.h"
#include "cli/clitext.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "cli/saveaccess.h"

namespace savetool {

namespace {

constexpr TOptionSpec ShowOptions[] = {{"--slot", true}, {"--char", true}, {"--json", false}};

using TAlign = TTextTable::TAlign;

// "a/b" with the slash at the same place in every row.
std::string VitalityText(TQorFileDump& image, int slot, int tab) {
  char text[16];
  std::snprintf(text, sizeof text, "%4d/%-4d", ReadField(image, slot, tab, 1), ReadField(image, slot, tab, 2));
  return text;
}

std::string Table(TQorFileDump& image, int firstSlot, int lastSlot, int firstTab, int lastTab) {
  TTextTable table({TAlign::Left, TAlign::Left, TAlign::Right, TAlign::Right, TAlign::Right, TAlign::Right,
                    TAlign::Right, TAlign::Right});
  std::vector<std::string> header = {Tr("スロット", "Slot"), Tr("キャラクター", "Character")};
  for (std::size_t f = 0; f < savelayout::Fields.size(); ++f)
    if (f != 2) header.push_back(savelayout::Fields[f].Label);  // both Vitality values share a column
  table.AddRow(header);
  for (int slot = firstSlot; slot <= lastSlot; ++slot)
    for (int tab = firstTab; tab <= lastTab; ++tab) {
      std::vector<std::string> row = {SlotCaption(slot), savelayout::TabCaptions[static_cast<std::size_t>(tab)],
                                      std::to_string(ReadField(image, slot, tab, 0)),
                                      VitalityText(image, slot, tab)};
      for (std::size_t f = 3; f < savelayout::Fields.size(); ++f)
        row.push_back(std::to_string(ReadField(image, slot, tab, f)));
      table.AddRow(row);
    }
  return table.Render();
}

std::string Json(TQorFileDump& image, int firstSlot, int lastSlot, int firstTab, int lastTab) {
  std::string out = "{\"file\": " + JsonString(image.FileName().str()) +
                    ", \"size\": " + std::to_string(image.ImageSize()) + ", \"slots\": [\n";
  for (int slot = firstSlot; slot <= lastSlot; ++slot) {
    out += "  {\"slot\": " + std::to_string(slot + 1) + ", \"characters\": [\n";
    for (int tab = firstTab; tab <= lastTab; ++tab) {
      out += "    {\"character\": " + std::to_string(tab + 1) +
             ", \"name\": " + JsonString(savelayout::TabCaptions[static_cast<std::size_t>(tab)]) +
             ", \"offset\": " + std::to_string(*RecordOffset(slot, tab)) +
             ", \"level\": " + std::to_string(ReadField(image, slot, tab, 0)) +
             ", \"vitality\": [" + std::to_string(ReadField(image, slot, tab, 1)) + ", " +
             std::to_string(ReadField(image, slot, tab, 2)) + "]";
      for (std::size_t f = 3; f < savelayout::Fields.size(); ++f)
        out += std::string(", \"") + Statistics[f].Key + "\": " + std::to_string(ReadField(image, slot, tab, f));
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
  int firstSlot = 0, lastSlot = savelayout::SlotCount - 1;
  int firstTab = 0, lastTab = savelayout::TabCount - 1;
  if (const auto* slot = parsed.Value("--slot")) firstSlot = lastSlot = ParseSlot(*slot);
  if (const auto* name = parsed.Value("--char")) firstTab = lastTab = ParseCharacter(*name);

  TComponent owner(nullptr);
  auto* image = new TQorFileDump(&owner);
  if (!LoadSave(*image, parsed.Positional[0])) return ExitFailed;
  WarnIfShort(*image, "足りないバイトは 0 として表示します。", "Missing bytes show as 0.");

  const std::string out = parsed.Has("--json") ? Json(*image, firstSlot, lastSlot, firstTab, lastTab)
                                               : Table(*image, firstSlot, lastSlot, firstTab, lastTab);
  Print(out);
  return ExitOk;
}

}  // namespace savetool
