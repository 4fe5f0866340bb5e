/*
 * Checks the text rules for paths under both path styles, whatever system the test runs on,
 * because the style is passed as an argument. No file is touched: every case is a string in and a
 * string out. Most rules are tables of cases in which the same characters mean different things to
 * Windows and Posix. The last test covers the wide-character form for long Windows paths.
 */
#include "platform/path_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/long_paths.h"

namespace kalvoran {
namespace {

struct SplitCase {
  PathStyle style;
  std::string path;
  std::string directory;
  std::string fileName;
};

// In every row directory and file name together give the path again, so no character is lost at
// the cut. A drive colon ends the directory part on Windows, hence "D:" for "D:PL2012.DAT". On
// Posix backslash and colon are ordinary characters and stay in the file name.
TEST(PathRules, DirectoryAndFileNamePart) {
  const std::vector<SplitCase> cases{
      {PathStyle::Windows, "D:\\Preise\\PL2012.DAT", "D:\\Preise\\", "PL2012.DAT"},
      {PathStyle::Windows, "D:/Preise/PL2012.DAT", "D:/Preise/", "PL2012.DAT"},
      {PathStyle::Windows, "D:PL2012.DAT", "D:", "PL2012.DAT"},
      {PathStyle::Windows, "\\\\server\\share\\A.DAT", "\\\\server\\share\\", "A.DAT"},
      {PathStyle::Windows, "A.DAT", "", "A.DAT"},
      {PathStyle::Posix, "/home/laden/preise/PL2012.DAT", "/home/laden/preise/", "PL2012.DAT"},
      {PathStyle::Posix, "/home/a\\b:c.DAT", "/home/", "a\\b:c.DAT"},
      {PathStyle::Posix, "A.DAT", "", "A.DAT"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DirectoryPart(c.path, c.style), c.directory) << c.path;
    EXPECT_EQ(FileNamePart(c.path, c.style), c.fileName) << c.path;
  }
}

struct CompleteCase {
  PathStyle style;
  std::string directory;
  std::string completed;
};

// An empty directory stays empty, since a lone separator would turn it into the root. A slash at
// the end counts as complete on Windows; on Posix a backslash is no separator, so "C:\Daten" gets
// a slash.
TEST(PathRules, CompleteDirectoryAddsTheSeparatorOnce) {
  const std::vector<CompleteCase> cases{
      {PathStyle::Windows, "C:\\Daten", "C:\\Daten\\"},
      {PathStyle::Windows, "C:\\Daten\\", "C:\\Daten\\"},
      {PathStyle::Windows, "C:\\", "C:\\"},
      {PathStyle::Windows, "C:/Daten/", "C:/Daten/"},
      {PathStyle::Windows, "", ""},
      {PathStyle::Posix, "/srv/ziel", "/srv/ziel/"},
      {PathStyle::Posix, "/srv/ziel/", "/srv/ziel/"},
      {PathStyle::Posix, "/", "/"},
      {PathStyle::Posix, "C:\\Daten", "C:\\Daten/"},
  };
  for (const auto& c : cases) {
    // The function changes its argument in place, so each row works on a copy.
    std::string directory = c.directory;
    CompleteDirectory(directory, c.style);
    EXPECT_EQ(directory, c.completed);
  }
}

TEST(PathRules, FileNamePiecesCannotLeaveTheirDirectory) {
  // Ten forbidden characters become ten underscores, one for one, so the length stays the same.
  // The space after \x01 also keeps the 7 from being read as part of the escape.
  std::string windows = "a/\\:*?\"<>|\x01 7";
  MakeFileNameSafe(windows, PathStyle::Windows);
  EXPECT_EQ(windows, "a__________ 7");
  // Posix forbids just the slash among these; dot, backslash and colon are kept.
  std::string posix = "./\\:";
  MakeFileNameSafe(posix, PathStyle::Posix);
  EXPECT_EQ(posix, "._\\:");
}

// Control characters, which no file manager shows, are left out of names on
// both systems alike; so is the delete character.
TEST(PathRules, ControlCharactersBecomeUnderscoresEverywhere) {
  for (const PathStyle style : {PathStyle::Windows, PathStyle::Posix}) {
    // Five control characters, then a space and the two UTF-8 bytes of an umlaut. Those bytes lie
    // above 0x7F and must survive, even where char is signed and they compare as negative.
    std::string piece("\r\n\x01\x1F\x7F \xC3\xA4", 8);
    MakeFileNameSafe(piece, style);
    EXPECT_EQ(piece, "_____ \xC3\xA4");
  }
}

TEST(PathRules, NamesCompareAsTheFileSystemDoes) {
  // Literals are split after \x84 because the following b is a hex digit and would be taken into
  // the escape.
  EXPECT_EQ(ComparableFileName("A.DAT_\xC3\x84"
                               "b.CSV",
                               PathStyle::Windows),
            "a.dat_\xC3\xA4"
            "b.csv");
  // The multiplication sign lies among the Latin-1 capitals but has no small form; shifting it
  // like a letter would make it the division sign.
  EXPECT_EQ(ComparableFileName("x\xC3\x97", PathStyle::Windows), "x\xC3\x97");
  // Š Œ Ž Ÿ, the capitals of Windows-1252 beyond Latin-1.
  EXPECT_EQ(ComparableFileName("\xC5\xA0\xC5\x92\xC5\xBD\xC5\xB8", PathStyle::Windows),
            "\xC5\xA1\xC5\x93\xC5\xBE\xC3\xBF");
  EXPECT_EQ(ComparableFileName("A.DAT_\xC3\x84"
                               "b.CSV",
                               PathStyle::Posix),
            "A.DAT_\xC3\x84"
            "b.CSV");
}

TEST(LongPaths, ExtendedLengthForm) {
  // A drive path gets the prefix in front, a network path swaps its two leading backslashes for
  // the UNC form. Paths that already have the extended prefix, and device paths, are returned as
  // they are.
  const std::vector<std::pair<std::wstring, std::wstring>> cases{
      {L"C:\\Preise\\PL2012.DAT", L"\\\\?\\C:\\Preise\\PL2012.DAT"},
      {L"\\\\server\\share\\PL2012.DAT", L"\\\\?\\UNC\\server\\share\\PL2012.DAT"},
      {L"\\\\?\\C:\\PL2012.DAT", L"\\\\?\\C:\\PL2012.DAT"},
      {L"\\\\.\\COM1", L"\\\\.\\COM1"},
  };
  for (const auto& [full, extended] : cases) EXPECT_EQ(ExtendedLengthPath(full), extended);
}

}  // namespace
}  // namespace kalvoran
