// File names given as text: file URIs decoded or refused, a drop's lines,
// and absolute paths.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "rtl/filenames.h"
#include "support/tempdir.h"

namespace {

// The refusal's message names the text as given, and why.
void ExpectRefused(const std::string& text, const std::string& why) {
  try {
    const auto path = FileNameFromURI(AnsiString(text));
    // Reached only when nothing was thrown. The wrong answer is shown: either the path that came
    // back, or "no URI" for an empty optional.
    ADD_FAILURE() << text << " gave " << (path ? "\"" + path->str() + "\"" : std::string("no URI"));
  } catch (const EFileNameError& e) {
    const std::string message = e.Message().str();
    EXPECT_EQ(message.find("ファイル \"" + text + "\" を開けません。"), 0u) << message;
    EXPECT_NE(message.find(why), std::string::npos) << message;
  }
}

// These refusals hold on every platform, so they stand outside the #ifdef below. An escaped
// separator is refused rather than decoded, since a%2Fb would turn one name into two path levels;
// the message repeats the escape in the letter case it was written in.
TEST(FileNameFromURI, RefusesURIsThatNameNoFileHere) {
  const struct {
    const char* text;
    const char* why;
  } cases[] = {
      {"http://example.com/savedata.dat", "ファイルの URI（file:）ではありません"},
      {"smb://server/share/savedata.dat", "ファイルの URI（file:）ではありません"},
      {"data:application/octet-stream;base64,AAAA", "ファイルの URI（file:）ではありません"},
      {"file:///a%2", "16進数2桁"},
      {"file:///a%zz", "16進数2桁"},
      {"file:///C:/a%00b", "ヌル文字（%00）"},
      {"file:///C:/saves/a%2Fb/savedata.dat", "パスの区切り（%2F）"},
      {"file:///C:/saves/a%2fb", "パスの区切り（%2f）"},
      {"file://", "絶対パスがありません"},
      {"file://host", "絶対パスがありません"},
      {"file:savedata.dat", "絶対パスがありません"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ExpectRefused(c.text, c.why);
  }
}

// A scheme needs a letter first and more than one character, so "1http:x" and the drive in
// "c:savedata.dat" are plain paths, and in "./http:x" the colon comes too late.
TEST(FileNameFromURI, LeavesTextsThatAreNoURIAsPaths) {
  for (const char* text : {"/home/u/savedata.dat", "savedata.dat", "C:\\Games\\savedata.dat", "c:savedata.dat",
                           "./http:x", "1http:x", "-", ""}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(IsURI(text));
    // An empty optional means "not a URI" and is no error; the exception is kept for URIs that
    // cannot be used. FileNameFromText then hands the text back unchanged.
    EXPECT_EQ(FileNameFromURI(text), std::nullopt);
    EXPECT_EQ(FileNameFromText(text), AnsiString(text));
  }
}

#ifndef _WIN32
// The host may be missing, empty or localhost in any letter case. Escapes decode to raw bytes, so
// %E3%82%BB becomes the three bytes of セ, and they are decoded once only: x%25y ends as x%y.
// Unescaped UTF-8 passes through as it is.
TEST(FileNameFromURI, DecodesFileURIsOfThisComputer) {
  const struct {
    const char* uri;
    const char* path;
  } cases[] = {
      {"file:///home/u/savedata.dat", "/home/u/savedata.dat"},
      {"FILE:///home/u/savedata.dat", "/home/u/savedata.dat"},
      {"file://localhost/home/u/savedata.dat", "/home/u/savedata.dat"},
      {"file://LocalHost/home/u/savedata.dat", "/home/u/savedata.dat"},
      {"file:/home/u/savedata.dat", "/home/u/savedata.dat"},
      {"file:///home/a%20b/%E3%82%BB%E3%83%BC%E3%83%96/x%25y", "/home/a b/セーブ/x%y"},
      {"file:///home/%e3%82%bb", "/home/セ"},
      {"file:///home/ちょくせつ", "/home/ちょくせつ"},
      {"file:///home/a%5Cb", "/home/a\\b"},  // a backslash is part of a name here
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(FileNameFromURI(c.uri), AnsiString(c.path));
  }
  ExpectRefused("file://otherhost/home/u/savedata.dat", "別のコンピュータ（otherhost）のファイルです");
  // The host is compared whole: a name that merely begins with localhost is another computer.
  ExpectRefused("file://localhostx/a", "別のコンピュータ（localhostx）");
}
#else
// Here the slash before the drive goes and the others become backslashes. A host other than
// localhost is not refused, as it is elsewhere, but becomes the server of a \\server\share path.
TEST(FileNameFromURI, NamesDrivesAndSharesOnWindows) {
  EXPECT_EQ(FileNameFromURI("file:///C:/Games/save%20data/savedata.dat"), AnsiString("C:\\Games\\save data\\savedata.dat"));
  EXPECT_EQ(FileNameFromURI("file://localhost/D:/x"), AnsiString("D:\\x"));
  EXPECT_EQ(FileNameFromURI("file://server/share/savedata.dat"), AnsiString("\\\\server\\share\\savedata.dat"));
  ExpectRefused("file:///home/u/savedata.dat", "ドライブ名がありません");
  // On Windows a decoded %5C would act as a separator, so it is refused just like %2F.
  ExpectRefused("file:///C:/a%5Cb", "パスの区切り（%5C）");
}
#endif

TEST(DroppedFileNames, OneFilePerLineWithoutCommentsOrBlanks) {
#ifndef _WIN32
  // The lines end in CRLF, in a bare LF and, for the last, in nothing. Blanks around a line are
  // stripped but the one inside "plain path.dat" stays, and a line that is already a path is taken
  // beside the URIs.
  const std::string text =
      "# from the file manager\r\n"
      "file:///home/u/save%20a/savedata.dat\r\n"
      "\r\n"
      "  /home/u/plain path.dat  \n"
      "file:///last";
  const std::vector<AnsiString> expected = {"/home/u/save a/savedata.dat", "/home/u/plain path.dat", "/last"};
  EXPECT_EQ(DroppedFileNames(AnsiString(text)), expected);
#endif
  EXPECT_TRUE(DroppedFileNames("").empty());
  EXPECT_TRUE(DroppedFileNames("\r\n# only a comment\n\n").empty());
  // A line that names no file refuses the drop, naming that line.
  try {
    // The first line is good, yet no partial list comes back: the bad second line makes the whole
    // call throw.
    DroppedFileNames("file:///C:/a\r\nhttp://example.com/savedata.dat\r\n");
    ADD_FAILURE() << "a web address was taken for a file";
  } catch (const EFileNameError& e) {
    EXPECT_NE(e.Message().str().find("\"http://example.com/savedata.dat\""), std::string::npos) << e.Message().str();
  }
}

// Each row holds the answer for both platforms and the build picks its column. "C:savedata.dat"
// depends on the drive's current folder and "\x" on the current drive, so neither is absolute even
// on Windows.
TEST(IsAbsoluteFileName, OnlyAPathThatNamesItsFileFromAnyFolder) {
  const struct {
    const char* path;
    bool posix, windows;
  } cases[] = {
      {"/home/u/savedata.dat", true, false}, {"savedata.dat", false, false}, {"./savedata.dat", false, false},
      {"C:\\Games\\savedata.dat", false, true}, {"C:/Games/savedata.dat", false, true},
      {"C:savedata.dat", false, false}, {"\\\\server\\share\\x", false, true}, {"\\x", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
#ifdef _WIN32
    EXPECT_EQ(IsAbsoluteFileName(c.path), c.windows);
#else
    EXPECT_EQ(IsAbsoluteFileName(c.path), c.posix);
#endif
  }
}

TEST(ExpandFileName, MakesARelativePathAbsoluteAndKeepsAnAbsoluteOne) {
  testsupport::TempDir dir;
  const auto saved = std::filesystem::current_path();
  // The current folder belongs to the whole process. Both names are expanded while the temporary
  // folder is current, and the old one is put back before any check runs.
  std::filesystem::current_path(dir.path());
  const AnsiString relative = ExpandFileName("sub/savedata.dat");
  [[maybe_unused]] const AnsiString dotted = ExpandFileName("../x");
  std::filesystem::current_path(saved);
#ifdef _WIN32
  EXPECT_EQ(testsupport::Utf8Path(relative.str()), dir.path() / "sub" / "savedata.dat");
  EXPECT_EQ(ExpandFileName("C:\\a\\b.dat"), AnsiString("C:\\a\\b.dat"));
#else
  EXPECT_EQ(relative.str(), dir.str() + "/sub/savedata.dat");  // not resolved: it need not exist
  EXPECT_EQ(dotted.str(), dir.str() + "/../x");
  EXPECT_EQ(ExpandFileName("/a/b.dat"), AnsiString("/a/b.dat"));
#endif
  // An empty name stays empty instead of turning into the current folder, which would look like a
  // real path.
  EXPECT_EQ(ExpandFileName(""), AnsiString(""));
}

}  // namespace
