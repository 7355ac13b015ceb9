#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "rtl/codepage.h"
#include "savecore/qorbkup.h"
#include "support/tempdir.h"

namespace {

using testsupport::Bytes;
using testsupport::ReadFile;
using testsupport::WriteFile;

constexpr const char* kNoOriginal = "バックアップ対象のファイル名が指定されていません。";
constexpr const char* kBackUpFailed = "バックアップ処理でエラーが発生しました。";
constexpr const char* kWildcards = "ファイル名にワイルドカードが含まれています。";

// A failure keeps its fixed first line and names the path and the system's
// reason on the next.
void ExpectFailure(const AnsiString& message, const char* firstLine, const std::string& path, const char* reason) {
  const std::string text = message.str();
  EXPECT_EQ(text.substr(0, text.find('\n')), firstLine) << text;
  EXPECT_NE(text.find("\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\"" + path + "\""), std::string::npos) << text;
  EXPECT_NE(text.find(reason), std::string::npos) << text;
}

class BackUpFile : public ::testing::Test {
protected:
  testsupport::TempDir dir;
  TComponent owner{nullptr};
  TQorBackUpFile* bkup = new TQorBackUpFile(&owner);
  std::string org = dir.file("savedata.dat");
  std::string bak = dir.file("savedata.BAK");
};

TEST_F(BackUpFile, FreshComponent) {
  EXPECT_EQ(bkup->OrgFileName(), "");
  EXPECT_EQ(bkup->BackUpFileName(), "");
  EXPECT_EQ(bkup->ErrMsg(), "");
  EXPECT_EQ(bkup->Owner(), &owner);
}

TEST_F(BackUpFile, MakeBackUpNameReplacesTheExtension) {
  const std::string longDir = "/" + std::string(300, 'd') + "/";
  const struct { const char* cpName; TCodePage cp; std::string path, expected; } cases[] = {
      {"utf8", cpUTF8, "C:\\GAME\\SAVE\\savedata.dat", "C:\\GAME\\SAVE\\savedata.BAK"},
      {"utf8", cpUTF8, "savedata.dat", "savedata.BAK"},
      {"utf8", cpUTF8, "C:\\GAME\\", "C:\\GAME\\.BAK"},
      {"utf8", cpUTF8, ".dat", "~QORBKUP.BAK"},
      {"utf8", cpUTF8, "", "~QORBKUP.BAK"},
      {"utf8", cpUTF8, "C:\\GA*ME\\sa?e\\savedata.dat", "C:\\GA*ME\\sa?e\\savedata.BAK"},
      {"utf8", cpUTF8, "/home/player/game/savedata.dat", "/home/player/game/savedata.BAK"},
      {"utf8", cpUTF8, "/home/player/game/SAVEDATA.DAT", "/home/player/game/SAVEDATA.BAK"},
      {"utf8", cpUTF8, "/home/player/game/savedata", "/home/player/game/savedata.BAK"},
      {"utf8", cpUTF8, "/home/プレイヤー/ゲーム/セーブ.dat", "/home/プレイヤー/ゲーム/セーブ.BAK"},
      {"utf8", cpUTF8, " \t savedata.dat\r\n", "savedata.BAK"},
      // Longer than the splitter's classic limits: still beside the original.
      {"utf8", cpUTF8, longDir + "savedata.dat", longDir + "savedata.BAK"},
      // 表 is 0x95 0x5C in Shift-JIS; its trail byte is no separator there.
      {"sjis", cpShiftJIS, "C:\\GAME\\\x95\x5C.dat", "C:\\GAME\\\x95\x5C.BAK"},
      {"utf8", cpUTF8, "C:\\GAME\\\x95\x5C.dat", "C:\\GAME\\\x95\\.BAK"},
  };
  for (const auto& c : cases) {
    SetCodePage(c.cp);
    EXPECT_EQ(bkup->MakeBackUpName(c.path), c.expected) << c.cpName << " " << c.path;
  }
  SetCodePage(cpUTF8);
  EXPECT_EQ(bkup->ErrMsg(), "");
}

TEST_F(BackUpFile, MakeBackUpNameRefusesWildcardsInTheFileName) {
  for (const char* path : {"C:\\GAME\\*.dat", "/home/player/save?.dat", "/home/player/savedata.d*"}) {
    bkup->SetErrMsg("");
    EXPECT_EQ(bkup->MakeBackUpName(path), "") << path;
    EXPECT_EQ(bkup->ErrMsg(), kWildcards) << path;
  }
  EXPECT_EQ(bkup->MakeBackUpName("savedata.dat"), "savedata.BAK");
  EXPECT_EQ(bkup->ErrMsg(), kWildcards);  // a success does not clear it
}

TEST_F(BackUpFile, BackUpNeedsAnOriginalName) {
  // Codes 0 to 32 are stripped; the full-width space (U+3000) is a name.
  for (const char* name : {"", " ", " \t\r\n\x01\x1f "}) {
    bkup->SetOrgFileName(name);
    bkup->SetErrMsg("");
    EXPECT_FALSE(bkup->BackUp());
    EXPECT_EQ(bkup->ErrMsg(), kNoOriginal);
    EXPECT_EQ(bkup->BackUpFileName(), "");
  }
  bkup->SetOrgFileName(dir.file("\xE3\x80\x80").c_str());
  EXPECT_FALSE(bkup->BackUp());
  ExpectFailure(bkup->ErrMsg(), kBackUpFailed, dir.file("\xE3\x80\x80"), "見つかりません");
  EXPECT_EQ(bkup->BackUpFileName(), dir.file("\xE3\x80\x80.BAK").c_str());
}

TEST_F(BackUpFile, BackUpStoresTheDerivedNameAndReusesIt) {
  WriteFile(org, testsupport::SaveFixture());
  bkup->SetOrgFileName(("  " + org + " ").c_str());
  ASSERT_TRUE(bkup->BackUp()) << bkup->ErrMsg();
  EXPECT_EQ(bkup->BackUpFileName(), bak.c_str());
  EXPECT_EQ(bkup->OrgFileName(), ("  " + org + " ").c_str());  // stripping changes no stored value
  EXPECT_EQ(ReadFile(bak), testsupport::SaveFixture());

  // Given another original, the stored backup name is used again as it is.
  const std::string other = dir.file("other.dat");
  WriteFile(other, Bytes{1, 2, 3});
  bkup->SetOrgFileName(other.c_str());
  ASSERT_TRUE(bkup->BackUp()) << bkup->ErrMsg();
  EXPECT_EQ(ReadFile(bak), (Bytes{1, 2, 3}));
  EXPECT_FALSE(testsupport::FileExists(dir.file("other.BAK")));
}

TEST_F(BackUpFile, SecondBackUpReplacesTheFirstAndKeepsTheMode) {
  WriteFile(org, Bytes(5000, 0xAA));
#ifndef _WIN32
  ::chmod(org.c_str(), 0640);
#endif
  bkup->SetOrgFileName(org.c_str());
  ASSERT_TRUE(bkup->BackUp());
  WriteFile(org, Bytes(10, 0xBB));
  ASSERT_TRUE(bkup->BackUp());
  EXPECT_EQ(ReadFile(bak), Bytes(10, 0xBB));
#ifndef _WIN32
  struct stat st;
  ASSERT_EQ(::stat(bak.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
#endif
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);  // no temporary left
}

TEST_F(BackUpFile, FailedBackUpLeavesTheEarlierBackUpAlone) {
  WriteFile(bak, Bytes{7, 7, 7});
  bkup->SetOrgFileName(org.c_str());  // does not exist
  EXPECT_FALSE(bkup->BackUp());
  ExpectFailure(bkup->ErrMsg(), kBackUpFailed, org, "見つかりません");
  EXPECT_EQ(ReadFile(bak), (Bytes{7, 7, 7}));

  bkup->SetOrgFileName(dir.file("*.dat").c_str());
  bkup->SetBackUpFileName("");
  EXPECT_FALSE(bkup->BackUp());
  EXPECT_EQ(bkup->ErrMsg(), kWildcards);
  EXPECT_EQ(bkup->BackUpFileName(), "");
}

TEST_F(BackUpFile, RestoreCopiesTheBackUpOverTheOriginal) {
  EXPECT_FALSE(bkup->Restore());
  EXPECT_EQ(bkup->ErrMsg(), "復元先のファイル名が指定されていません。");
  bkup->SetOrgFileName(org.c_str());
  bkup->SetBackUpFileName(" \t");
  EXPECT_FALSE(bkup->Restore());
  EXPECT_EQ(bkup->ErrMsg(), "復元もとのファイル名が指定されていません。");

  WriteFile(org, Bytes{1});
  bkup->SetBackUpFileName(bak.c_str());  // missing
  EXPECT_FALSE(bkup->Restore());
  ExpectFailure(bkup->ErrMsg(), "復元処理でエラーが発生しました。", bak, "見つかりません");
  EXPECT_EQ(ReadFile(org), (Bytes{1}));

  WriteFile(bak, Bytes{2, 3});
  bkup->SetBackUpFileName((bak + "\n").c_str());
  EXPECT_TRUE(bkup->Restore());
  EXPECT_EQ(ReadFile(org), (Bytes{2, 3}));
}

TEST_F(BackUpFile, DeleteBackUp) {
  EXPECT_FALSE(bkup->DeleteBackUp());
  EXPECT_EQ(bkup->ErrMsg(), "削除するファイル名が指定されていません。");
  WriteFile(bak, Bytes{1});
  bkup->SetErrMsg("");
  bkup->SetBackUpFileName((" " + bak).c_str());
  EXPECT_TRUE(bkup->DeleteBackUp());
  EXPECT_FALSE(testsupport::FileExists(bak));
  EXPECT_TRUE(bkup->DeleteBackUp());  // already gone: still true
  EXPECT_EQ(bkup->ErrMsg(), "");
}

TEST(QorBkupPalette, RegistersOnPageQor) {
  RegisterQorBkup();
  ASSERT_FALSE(RegisteredComponents().empty());
  EXPECT_EQ(RegisteredComponents().back().Page, "QOR");
  EXPECT_EQ(RegisteredComponents().back().ClassName, "TQorBackUpFile");
}

}  // namespace
