// File names given as text: file URIs decoded, a drop's lines, and paths
// made absolute.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "rtl/filenames.h"
#include "support/tempdir.h"

namespace {

// An empty optional means the URI is refused. The table pins hex digits in either case, raw UTF-8
// passed through, and refusal of cut-off or non-hex escapes and of an encoded NUL. "localhostx"
// shows that the host is compared whole, not by prefix.
TEST(FileNameFromURI, DecodesLocalFileURIsOnly) {
  const struct {
    const char* uri;
    std::optional<std::string> path;  // as POSIX names it; Windows below
  } cases[] = {
      {"file:///home/u/savedata.dat", "/home/u/savedata.dat"},
      {"FILE:///home/u/savedata.dat", "/home/u/savedata.dat"},
      {"file://localhost/home/u/savedata.dat", "/home/u/savedata.dat"},
      {"file:/home/u/savedata.dat", "/home/u/savedata.dat"},
      {"file:///home/a%20b/%E3%82%BB%E3%83%BC%E3%83%96/x%25y", "/home/a b/セーブ/x%y"},
      {"file:///home/%e3%82%bb", "/home/セ"},
      {"file:///home/ちょくせつ", "/home/ちょくせつ"},
      {"file://otherhost/home/u/savedata.dat", std::nullopt},
      {"file://localhostx/a", std::nullopt},
      {"file:///a%2", std::nullopt},
      {"file:///a%zz", std::nullopt},
      {"file:///a%00b", std::nullopt},
      {"file://", std::nullopt},
      {"file:relative", std::nullopt},
      {"http://example.com/savedata.dat", std::nullopt},
      {"/home/u/savedata.dat", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    const auto path = FileNameFromURI(c.uri);
#ifdef _WIN32
    // A POSIX path is no Windows file, and a host other than localhost names
    // a share there.
    const std::string uri = c.uri;
    const bool share =
        uri.rfind("file://", 0) == 0 && uri.size() > 7 && uri[7] != '/' && uri.find("//localhost/") == std::string::npos;
    // Only the refusals that hold on both systems are checked here; rows that decode to a POSIX
    // path or name a share are skipped.
    if (!c.path && !share) {
      EXPECT_FALSE(path);
    }
#else
    // Stops the test on a mismatch, so that c.path is known to hold a value when it is
    // dereferenced below.
    ASSERT_EQ(path.has_value(), c.path.has_value());
    if (path) {
      EXPECT_EQ(path->str(), *c.path);
    }
#endif
  }
}

#ifdef _WIN32
// The slash before a drive letter is dropped, a host becomes the start of a share name, and a path
// with neither drive nor host is refused.
TEST(FileNameFromURI, NamesDrivesAndSharesOnWindows) {
  EXPECT_EQ(FileNameFromURI("file:///C:/Games/save%20data/savedata.dat"), AnsiString("C:\\Games\\save data\\savedata.dat"));
  EXPECT_EQ(FileNameFromURI("file://localhost/D:/x"), AnsiString("D:\\x"));
  EXPECT_EQ(FileNameFromURI("file://server/share/savedata.dat"), AnsiString("\\\\server\\share\\savedata.dat"));
  EXPECT_EQ(FileNameFromURI("file:///home/u/savedata.dat"), std::nullopt);
}
#endif

TEST(DroppedFileNames, OneFilePerLineWithoutCommentsOrBlanks) {
#ifndef _WIN32
  // Mixes both line endings, leaves the last line without one, and puts blanks around a plain
  // path.
  const std::string text =
      "# from the file manager\r\n"
      "file:///home/u/save%20a/savedata.dat\r\n"
      "\r\n"
      "  /home/u/plain path.dat  \n"
      "file://otherhost/x\n"
      "file:///last";
  // A line that cannot be decoded is kept as it stands, as the other host's URI shows. Outer
  // blanks go, but the one inside "plain path.dat" stays.
  const std::vector<AnsiString> expected = {"/home/u/save a/savedata.dat", "/home/u/plain path.dat",
                                            "file://otherhost/x", "/last"};
  EXPECT_EQ(DroppedFileNames(AnsiString(text)), expected);
#endif
  EXPECT_TRUE(DroppedFileNames("").empty());
  EXPECT_TRUE(DroppedFileNames("\r\n# only a comment\n\n").empty());
}

TEST(ExpandFileName, MakesARelativePathAbsoluteAndKeepsAnAbsoluteOne) {
  testsupport::TempDir dir;
  const auto saved = std::filesystem::current_path();
  // The current directory belongs to the whole process, so both relative names are expanded while
  // it is the temporary one, and it is put back before any check can fail.
  std::filesystem::current_path(dir.path());
  const AnsiString relative = ExpandFileName("sub/savedata.dat");
  // Only the POSIX branch below reads this, hence the attribute.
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
  // Empty stays empty and does not turn into the current directory.
  EXPECT_EQ(ExpandFileName(""), AnsiString(""));
}

}  // namespace
