/*
 * Translates between what the user types or reads and the bytes of a loaded save image. ParseSlot
 * and ParseCharacter turn text into indexes from 0, which ReadField, WriteField and FieldOffset
 * combine with the savelayout tables to find a byte; captions and JSON add the 1 again. Problems
 * take two ways: bad arguments raise TUsageError, while a failed load or a refused file name is
 * reported here and returned as a bool, on which the caller has to stop.
 */
#include "cli/saveaccess.h"

#include <algorithm>
#include <cstdio>

#include "cli/cliargs.h"
#include "cli/clitext.h"
#include "cli/failures.h"
#include "cli/output.h"
#include "rtl/cmdline.h"

namespace savetool {

// Runs parallel to savelayout::Fields and is indexed by the same field number, so both must keep
// the same order. A missing entry would still compile and leave null pointers at the end.
const TStatistic Statistics[savelayout::Fields.size()] = {
    {"level", "--level", "Level"}, {"vitality1", "--vitality", "Vitality"}, {"vitality2", "--vitality", "Vitality"},
    {"att", "--att", "Att"},       {"def", "--def", "Def"},                 {"dex", "--dex", "Dex"},
    {"mov", "--mov", "Mov"},
};

namespace {

// Full-width digits U+FF10 to U+FF19 are EF BC 90 to EF BC 99 in UTF-8.
std::string FullWidthDigit(int digit) {
  // Holds for one digit only: 8 gives 0x90 + 8 = 0x98, the last byte of "８", but 10 would give
  // 0x9A, which is no digit.
  return std::string{'\xEF', '\xBC', static_cast<char>(0x90 + digit)};
}

// 1 to 8, read as a statistic's value is (blanks stripped, ASCII or
// full-width digits), or 0.
int ParseOneToEight(const std::string& text) {
  try {
    const int32_t n = TypedStrToInt(Trim(AnsiString(text)));
    // 0 can stand for a refusal because it is outside the range itself; "0", "9" and "abc" end
    // alike.
    return n >= 1 && n <= 8 ? n : 0;
  } catch (const EConvertError&) {
    return 0;
  }
}

}  // namespace

std::string SlotCaption(int slot) { return FullWidthDigit(slot + 1); }

std::string StatisticName(std::size_t field) { return Tr(savelayout::Fields[field].Label, Statistics[field].English); }

std::string FieldLabel(std::size_t field) {
  std::string label = StatisticName(field);
  if (field == VitalityLeft) label += Tr("（左）", " (left)");
  if (field == VitalityRight) label += Tr("（右）", " (right)");
  return label;
}

int ParseSlot(const std::string& text) {
  if (const int n = ParseOneToEight(text)) return n - 1;
  throw TUsageError(std::string(Tr("スロットは 1 から 8 で指定してください: ", "a slot is 1 to 8, not: ")) + text);
}

int ParseCharacter(const std::string& text) {
  // Captions are compared exactly, blanks included, and before the number is tried; " 3 " still
  // gives tab 2, since ParseOneToEight trims it.
  for (std::size_t tab = 0; tab < savelayout::TabCaptions.size(); ++tab)
    if (text == savelayout::TabCaptions[tab]) return static_cast<int>(tab);
  if (const int n = ParseOneToEight(text)) return n - 1;
  std::string names;
  for (const char* caption : savelayout::TabCaptions) names += std::string(" ") + caption;
  throw TUsageError(std::string(Tr("キャラクターは名前か 1 から 8 で指定してください:",
                                   "a character is a name or 1 to 8:")) +
                    names + Tr("。指定: ", "; given: ") + text);
}

std::string FieldJson(int slot, int tab, std::size_t field, const char* firstKey, int first, const char* secondKey,
                      int second) {
  // Slot and character are written counting from 1. The two keys go in unescaped, so they must be
  // plain names.
  return "{\"slot\": " + std::to_string(slot + 1) + ", \"character\": " + std::to_string(tab + 1) +
         ", \"name\": " + JsonString(savelayout::TabCaptions[static_cast<std::size_t>(tab)]) +
         ", \"statistic\": \"" + Statistics[field].Key + "\"" +
         ", \"offset\": " + std::to_string(FieldOffset(slot, tab, field)) + ", \"" + firstKey +
         "\": " + std::to_string(first) + ", \"" + secondKey + "\": " + std::to_string(second) + "}";
}

int32_t FieldOffset(int slot, int tab, std::size_t field) {
  // Slot and tab must be 0 to 7, as the parsers return them: the record offset is used without a
  // test.
  return *savelayout::RecordOffset(slot, tab) + savelayout::Fields[field].Position;
}

int ReadField(TQorFileDump& image, int slot, int tab, std::size_t field) {
  // Moves the image's own offset, which stays there afterwards. ReadField and WriteField set it
  // anew on each call, so their order does not matter.
  image.SetOffset(*savelayout::RecordOffset(slot, tab));
  return image.ReadInt8(savelayout::Fields[field].Position);
}

void WriteField(TQorFileDump& image, int slot, int tab, std::size_t field, int32_t value) {
  image.SetOffset(*savelayout::RecordOffset(slot, tab));
  image.WriteInt8(value, savelayout::Fields[field].Position);
}

bool LoadSave(TQorFileDump& image, const std::string& path) {
  image.SetFileName(AnsiString(path));
  if (image.LoadFile()) return true;
  // The one path serves as both read and write path, so an error that names no file still gets the
  // right one.
  Report(ComponentFailure(image.ErrMsg(), image.LastError(), path, path));
  return false;
}

void WarnIfShort(TQorFileDump& image, const char* consequenceJa, const char* consequenceEn) {
  if (image.ImageSize() >= FullSaveSize) return;
  PrintError(std::string(Tr("警告: ", "warning: ")) + "\"" + image.FileName().str() + "\"" +
             Tr(" は ", " holds ") + std::to_string(image.ImageSize()) +
             Tr(" バイトで、完全なセーブデータ（", " bytes, less than a complete save (") +
             std::to_string(FullSaveSize) + Tr(" バイト）より短いです。", " bytes). ") +
             Tr(consequenceJa, consequenceEn));
}

void PrintError(const std::string& text) {
  std::string lines;
  // The <= lets an empty text still print one prefixed line. "a\nb" gives two lines, and a final
  // newline adds an empty third one to "a\nb\n".
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    lines += "savetool: " + text.substr(start, end - start) + "\n";
    start = end + 1;
  }
  WriteConsoleText(stderr, lines);
}

bool RefusedForItsEnds(const std::string& file) {
  if (Trim(AnsiString(file)) == AnsiString(file)) return false;
  Report({"name", Tr("ファイル名の前後に空白か制御文字があるため、そのファイルのバックアップを作れません。何も変更していません。",
                     "the file name begins or ends with a blank or a control character, so no backup of that file "
                     "can be made; nothing was changed."),
          JsonPathMembers("path", file)});
  return true;
}

}  // namespace savetool
