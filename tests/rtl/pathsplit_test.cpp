#include <gtest/gtest.h>

#include <string>

#include "rtl/codepage.h"
#include "rtl/pathsplit.h"

namespace {

// Puts the code page back after a test that changes it.
struct CodePageGuard {
  explicit CodePageGuard(TCodePage cp) : FSaved(CodePage()) { SetCodePage(cp); }
  ~CodePageGuard() { SetCodePage(FSaved); }
  TCodePage FSaved;
};

constexpr unsigned D = pfDrive, P = pfDirectory, N = pfFileName, E = pfExtension, W = pfWildcards, C = pfCut;

struct SplitCase {
  TCodePage cp;
  std::string path, drive, dir, name, ext;
  unsigned flags;
};

void Check(const SplitCase& c, TPathLimits limits = TPathLimits::Classic) {
  CodePageGuard guard(c.cp);
  const TPathParts p = SplitPath(c.path, limits);
  EXPECT_EQ(p.Drive, c.drive) << c.path;
  EXPECT_EQ(p.Dir, c.dir) << c.path;
  EXPECT_EQ(p.Name, c.name) << c.path;
  EXPECT_EQ(p.Ext, c.ext) << c.path;
  EXPECT_EQ(p.Flags, c.flags) << c.path;
}

TEST(SplitPath, PartsAndFlags) {
  const SplitCase cases[] = {
      {cpUTF8, "C:\\GAME\\SAVE\\savedata.dat", "C:", "\\GAME\\SAVE\\", "savedata", ".dat", D | P | N | E},
      {cpUTF8, "savedata.dat", "", "", "savedata", ".dat", N | E},
      {cpUTF8, "C:\\GAME\\", "C:", "\\GAME\\", "", "", D | P},
      {cpUTF8, ".dat", "", "", "", ".dat", E},
      {cpUTF8, "", "", "", "", "", 0},
      {cpUTF8, "/home/player/game/savedata.dat", "", "/home/player/game/", "savedata", ".dat", P | N | E},
      {cpUTF8, "a\\b/c", "", "a\\b/", "c", "", P | N},
      {cpUTF8, "dir.x/file", "", "dir.x/", "file", "", P | N},
      {cpUTF8, "a.b.c", "", "", "a.b", ".c", N | E},
      {cpUTF8, "save.", "", "", "save", ".", N | E},
      {cpUTF8, "C:", "C:", "", "", "", D},
      {cpUTF8, "1:x", "1:", "", "x", "", D | N},         // any first byte makes a drive
      {cpUTF8, "ab:c.d", "", "", "ab:c", ".d", N | E},   // a colon elsewhere is ordinary
      {cpUTF8, "C:\\GAME\\..", "C:", "\\GAME\\..", "", "", D | P},
      {cpUTF8, ".", "", ".", "", "", P},
      {cpUTF8, "/x/...", "", "/x/", "..", ".", P | N | E},
      {cpUTF8, "C:\\GAME\\*.dat", "C:", "\\GAME\\", "*", ".dat", D | P | N | E | W},
      {cpUTF8, "save.d?t", "", "", "save", ".d?t", N | E | W},
      {cpUTF8, "C:\\GA*ME\\sa?\\save.dat", "C:", "\\GA*ME\\sa?\\", "save", ".dat", D | P | N | E},
      {cpUTF8, "/ホーム/セーブ.データ", "", "/ホーム/", "セーブ", ".データ", P | N | E},
      // 表 in Shift-JIS is 0x95 0x5C: its trail byte is no separator there.
      {cpShiftJIS, "C:\\GAME\\\x95\x5C.dat", "C:", "\\GAME\\", "\x95\x5C", ".dat", D | P | N | E},
      {cpShiftJIS, "C:\\\x95\x5C\\save.dat", "C:", "\\\x95\x5C\\", "save", ".dat", D | P | N | E},
      {cpUTF8, "C:\\GAME\\\x95\x5C.dat", "C:", "\\GAME\\\x95\\", "", ".dat", D | P | E},
      // A lead byte without a valid trail byte is a character of its own.
      {cpShiftJIS, "a\x95/b", "", "a\x95/", "b", "", P | N},
  };
  for (const auto& c : cases) Check(c);
}

TEST(SplitPath, CutsNeverSplitACharacter) {
  const std::string a255(255, 'a'), d253(253, 'd'), n56(56, 'n'), a259(259, 'a');
  const SplitCase cases[] = {
      {cpUTF8, std::string(300, 'a'), "", "", a255, "", N | C},
      // The whole path goes to 260 bytes, back to 258 so that あ stays whole.
      {cpUTF8, "/" + std::string(200, 'd') + "/" + n56 + "あ", "", "/" + std::string(200, 'd') + "/", n56, "", P | N | C},
      // The directory goes to 255 bytes, back to 254 before あ.
      {cpUTF8, "/" + d253 + "あ/x", "", "/" + d253, "x", "", P | N | C},
      {cpUTF8, "C:" + std::string(258, 'a'), "C:", "", a255, "", D | N | C},
      // A lone Shift-JIS lead byte must not be left at the end of the cut.
      {cpShiftJIS, a259 + "\x95\x5C", "", "", a255, "", N | C},
      {cpUTF8, "/" + a255, "", "/", a255, "", P | N},
  };
  for (const auto& c : cases) Check(c);

  CodePageGuard guard(cpShiftJIS);
  EXPECT_EQ(SplitPath(a259 + "\x95\x5C", TPathLimits::None).Name, a259 + "\x95\x5C");
}

TEST(SplitPath, WithoutLimitsThePartsJoinBackToThePath) {
  const std::string path = "/" + std::string(300, 'd') + "/" + std::string(280, 'n') + ".dat";
  const TPathParts p = SplitPath(path, TPathLimits::None);
  EXPECT_EQ((p.Drive + p.Dir + p.Name + p.Ext).str(), path);
  EXPECT_FALSE(p.Has(pfCut));
}

TEST(CodePage, CharacterLengths) {
  const struct { TCodePage cp; std::string text; std::size_t length; } cases[] = {
      {cpUTF8, "a", 1}, {cpUTF8, "あ", 3}, {cpUTF8, "\xF0\x9F\x98\x80", 4}, {cpUTF8, "\xC3\xA9", 2},
      {cpUTF8, "\xE3\x81", 1}, {cpUTF8, "\xE3" "a" "\x81", 1}, {cpUTF8, "\x81", 1}, {cpUTF8, "\xC0\x80", 1},
      {cpShiftJIS, "\x95\x5C", 2}, {cpShiftJIS, "\x82\xA0", 2}, {cpShiftJIS, "\xE0\x40", 2},
      {cpShiftJIS, "\x95", 1}, {cpShiftJIS, "\x95/", 1}, {cpShiftJIS, "\xA0\x5C", 1}, {cpShiftJIS, "\xB1", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(CharLength(c.cp, c.text, 0), c.length) << c.text;
}

}  // namespace
