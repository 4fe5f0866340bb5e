// Names that are no plain file of their own: pipes, devices, links, files
// locked by other programs. None may block the run, redirect its writing or
// be emptied.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/system_error_text.h"
#include "run_fixture.h"
#include "system_text.h"

#ifdef _WIN32
#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <iostream>
#include <iterator>
#include <system_error>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "descriptor.h"
#endif

namespace kalvoran {
namespace {

namespace fs = std::filesystem;
using testing::PriceFile;
using testing::ReadFile;

class SpecialFiles : public testing::RunFixture {
 protected:
  // A special input between two good ones is skipped as no price file.
  void ExpectSkippedAsNoPriceFile(const std::string& special) {
    const std::string before = AddFile("A.DAT", PriceFile(295, 1, CRLF));
    const std::string after = AddFile("C.DAT", PriceFile(295, 1, CRLF));
    // The positions used below count from the start of this drop.
    host_.log.clear();
    Drop({before, special, after});
    const std::vector<std::string> expected{"Datei \"" + special + "\" wird bearbeitet",
                                            "\"" + special + "\" ist keine Preisdatei"};
    EXPECT_EQ(std::vector<std::string>(host_.log.begin() + 5, host_.log.begin() + 7), expected);
    EXPECT_EQ(host_.log.back(), "Job done!");
    // The file after the special one must still be converted, which shows that the run went on and
    // did not just end politely.
    EXPECT_EQ(host_.log[host_.log.size() - 2], "Datei \"" + after + "\" konvertiert.");
  }

  // The run ends at the target with the reason, and nothing is written
  // through the name.
  void ExpectTargetRefused(const std::string& input, const std::string& reason,
                           const std::string& target = {}) {
    host_.log.clear();
    Drop({input});
    const std::string expected = "Wir haben ein Problem: Datei \"" +
                                 (target.empty() ? input + ".csv" : target) +
                                 "\" kann nicht erstellt werden. " + reason + " Datei \"" + input +
                                 "\" wurde nicht konvertiert; an ihren Zieldateien wurde nichts "
                                 "ge\u00e4ndert.";
    EXPECT_EQ(host_.log.back().substr(0, expected.size()), expected);
  }

  // The run ends at the input with the reason.
  void ExpectInputRefused(const std::string& input, const std::string& reason) {
    host_.log.clear();
    Drop({input});
    const std::string expected =
        "Wir haben ein Problem: Datei " + input + " kann nicht ge\u00f6ffnet werden. " + reason;
    EXPECT_EQ(host_.log.back().substr(0, expected.size()), expected);
  }
};

#ifndef _WIN32

using testing::Descriptor;

TEST_F(SpecialFiles, InputsThatAreNoRegularFileAreNoPriceFiles) {
  // Nobody writes to this pipe, so a plain blocking open for reading would wait forever and hang
  // the test.
  const std::string fifo = Path("FIFO.DAT");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // This pipe yields valid price data, so it can be turned down only for what it is and not for
  // what it contains.
  const std::string filledFifo = Path("VOLL.DAT");
  ASSERT_EQ(::mkfifo(filledFifo.c_str(), 0600), 0);
  // A writer that stays open and has put a whole price file into the pipe.
  const Descriptor writer(::open(filledFifo.c_str(), O_RDWR | O_NONBLOCK));
  const std::string priceFile = PriceFile(295, 2, CRLF);
  // The whole price file must fit into the pipe in one write. A partial write would leave a pipe
  // that might be refused for its content.
  ASSERT_EQ(::write(writer.Get(), priceFile.data(), priceFile.size()),
            static_cast<ssize_t>(priceFile.size()));

  // The devices cover different dangers for a reader: /dev/null is empty at once, while /dev/zero
  // never comes to an end.
  for (const std::string& special : {fifo, filledFifo, std::string("/dev/null"),
                                     std::string("/dev/ptmx"), std::string("/dev/zero")}) {
    // Not every system or container has all of these devices.
    if (!fs::exists(special)) continue;
    SCOPED_TRACE(special);
    ExpectSkippedAsNoPriceFile(special);
  }
  EXPECT_FALSE(fs::exists(fifo + ".csv"));
}

TEST_F(SpecialFiles, TargetNamesThatLeadElsewhereAreRefused) {
  // A folder apart from the fixture's own, so that anything written through a link shows up there.
  const testing::TempDir elsewhere;
  const std::string victim = elsewhere / "precious.txt";
  const std::string input = AddFile("A.DAT", PriceFile(295, 2, CRLF));
  const std::string target = input + ".csv";
  struct Case {
    const char* what;
    // Puts the obstacle at the target name. Each one must be removable by fs::remove, which clears
    // the name for the next case.
    std::function<void()> plant;
    std::string reason;
  };
  std::vector<Case> cases{
      {"symbolic link to a file", [&] { fs::create_symlink(victim, target); },
       std::string(SYMBOLIC_LINK_TEXT)},
      {"dangling symbolic link", [&] { fs::create_symlink(elsewhere / "new.txt", target); },
       std::string(SYMBOLIC_LINK_TEXT)},
      {"symbolic link to a folder", [&] { fs::create_directory_symlink(elsewhere.Path(), target); },
       std::string(SYMBOLIC_LINK_TEXT)},
      {"hard link", [&] { fs::create_hard_link(victim, target); },
       std::string(SEVERAL_HARD_LINKS_TEXT)},
      {"FIFO without reader", [&] { ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0); },
       std::string(NOT_A_REGULAR_FILE_TEXT)},
      {"directory", [&] { fs::create_directory(target); },
       "Der angegebene Pfad ist ein Verzeichnis, keine Datei."},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // Written before plant, because the hard link needs an existing file, and anew in each round
    // so that the comparison starts from known content.
    testing::WriteFile(victim, "victim");
    test.plant();
    ExpectTargetRefused(input, test.reason);
    EXPECT_EQ(ReadFile(victim), "victim");
    // Opening a dangling link with a create flag would make the file it points to, here new.txt.
    EXPECT_FALSE(fs::exists(elsewhere / "new.txt"));
    // Removes the link, pipe or empty folder itself and not what a link points to.
    fs::remove(target);
  }
}

TEST_F(SpecialFiles, FifoWithAReaderAtTheTargetNameIsRefused) {
  const std::string input = AddFile("A.DAT", PriceFile(295, 2, CRLF));
  ASSERT_EQ(::mkfifo((input + ".csv").c_str(), 0600), 0);
  // With O_NONBLOCK a pipe opens for reading at once even though it has no writer. Since a reader
  // is now present, an open for writing would succeed too, so the run cannot rely on a failing
  // open to notice the pipe.
  const Descriptor reader(::open((input + ".csv").c_str(), O_RDONLY | O_NONBLOCK));
  ASSERT_GE(reader.Get(), 0);

  ExpectTargetRefused(input, std::string(NOT_A_REGULAR_FILE_TEXT));
  char byte;
  // Read gives 0 when the pipe is empty and no writer has it open. One byte written by the run
  // would give 1.
  EXPECT_EQ(::read(reader.Get(), &byte, 1), 0) << "something was written into the pipe";
}

TEST_F(SpecialFiles, SymbolicLinkToTheTargetFolderIsFollowed) {
  const std::string input = AddFile("A.DAT", PriceFile(295, 1, CRLF));
  const testing::TempDir chosen;
  // Only a link at the file name itself is refused. A link on the way there, such as a target
  // folder chosen by the user, must keep working.
  fs::create_directory_symlink(chosen.Path(), Path("ziel"));
  host_.zielVerzeichnis = Path("ziel");

  Drop({input});

  EXPECT_EQ(host_.log.back(), "Job done!");
  EXPECT_TRUE(fs::exists(chosen / "A.DAT.csv"));
}

// What office suites take on Linux: a lock of the fcntl kind on the whole
// file, held here by the test process as another program would.
TEST_F(SpecialFiles, FilesLockedWithFcntlAreInUse) {
  const std::string input = AddFile("A.DAT", PriceFile(295, 1, CRLF));
  const std::string target = input + ".csv";
  testing::WriteFile(target, "kept by another program");
  for (const short lockType : {F_RDLCK, F_WRLCK}) {
    SCOPED_TRACE(lockType == F_RDLCK ? "read lock" : "write lock");
    const Descriptor holder(::open(target.c_str(), O_RDWR));
    ASSERT_TRUE(holder.LockWhole(lockType)) << errno;

    ExpectTargetRefused(input, testing::HeldFileText());
    EXPECT_EQ(ReadFile(target), "kept by another program");
  }

  const Descriptor holder(::open(input.c_str(), O_RDWR));
  ASSERT_TRUE(holder.LockWhole(F_WRLCK)) << errno;
  ExpectInputRefused(input, testing::HeldFileText());
}

TEST(SystemErrorText, CommonErrorsReadAsOnAGermanWindows) {
  const std::string inUse =
      "Der Prozess kann nicht auf die Datei zugreifen, da sie von einem anderen Prozess "
      "verwendet wird.";
  const std::string diskFull =
      "Auf dem Datentr\u00e4ger ist nicht gen\u00fcgend Speicherplatz vorhanden.";
  for (const auto& [code, text] : std::vector<std::pair<int, std::string>>{
           {ENOENT, "Das System kann die angegebene Datei nicht finden."},
           {ENOTDIR, "Das System kann den angegebenen Pfad nicht finden."},
           {EACCES, "Zugriff verweigert"},
           {EPERM, "Zugriff verweigert"},
           {EWOULDBLOCK, inUse},
           {ETXTBSY, inUse},
           {ENOSPC, diskFull},
           {EDQUOT, diskFull},
           {EROFS, "Das Medium ist schreibgesch\u00fctzt."},
           {ENAMETOOLONG, "Der Dateiname oder die Erweiterung ist zu lang."},
           {EMFILE, "Das System kann die Datei nicht \u00f6ffnen."},
           {ENFILE, "Das System kann die Datei nicht \u00f6ffnen."},
           {EISDIR, "Der angegebene Pfad ist ein Verzeichnis, keine Datei."},
           {ELOOP, "Der Name der Datei kann vom System nicht aufgel\u00f6st werden."},
           {EPIPE, "Die Pipe wurde beendet."},
           {EBADF, "Das Handle ist ung\u00fcltig."},
       }) {
    EXPECT_EQ(SystemErrorText(code), text) << code;
  }
  // A code without German words of its own keeps its number and the
  // system's plain words, whatever the user's language.
  EXPECT_EQ(SystemErrorText(E2BIG).rfind("Systemfehler " + std::to_string(E2BIG) + " (", 0), 0u);
}

// What each error comes down to decides the way out the log offers.
TEST(SystemErrorCause, GroupsTheErrorsAUserCanActOn) {
  for (const auto& [code, cause] : std::vector<std::pair<int, FailureCause>>{
           {EWOULDBLOCK, FailureCause::Held},
           {ETXTBSY, FailureCause::Held},
           {EACCES, FailureCause::Denied},
           {EROFS, FailureCause::Denied},
           {ENOSPC, FailureCause::DiskFull},
           {EDQUOT, FailureCause::DiskFull},
           {EFBIG, FailureCause::TooLarge},
           {EIO, FailureCause::Device},
           {ESTALE, FailureCause::Device},
           {ENOENT, FailureCause::Missing},
           {ENOTDIR, FailureCause::Missing},
           {EINVAL, FailureCause::Other},
       }) {
    EXPECT_EQ(SystemErrorCause(code), cause) << code;
  }
}

TEST_F(SpecialFiles, FailedOpensNameTheirCauseInGerman) {
  const std::string input = AddFile("A.DAT", PriceFile(295, 1, CRLF));
  for (const auto& [path, reason] : std::vector<std::pair<std::string, std::string>>{
           {Path("FEHLT.DAT"), "Das System kann die angegebene Datei nicht finden."},
           {Path("fehlt/A.DAT"), "Das System kann den angegebenen Pfad nicht finden."},
           {Path(std::string(300, 'x')), "Der Dateiname oder die Erweiterung ist zu lang."},
       }) {
    ExpectInputRefused(path, reason);
  }
  host_.zielVerzeichnis = Path("fehlt");
  ExpectTargetRefused(input, "Das System kann den angegebenen Pfad nicht finden.",
                      Path("fehlt/A.DAT.csv"));
}

#else

// NUL opens like a file and reads as empty; CON would need a console.
TEST_F(SpecialFiles, DevicesAreNoPriceFiles) { ExpectSkippedAsNoPriceFile("NUL"); }

TEST_F(SpecialFiles, TargetWithASecondNameIsRefused) {
  const testing::TempDir elsewhere;
  const std::string victim = elsewhere / "precious.txt";
  testing::WriteFile(victim, "victim");
  const std::string input = AddFile("A.DAT", PriceFile(295, 1, CRLF));
  // Both names now lead to one file, so writing to the target in place would change the victim.
  fs::create_hard_link(testing::NativePath(victim), testing::NativePath(input + ".csv"));

  ExpectTargetRefused(input, std::string(SEVERAL_HARD_LINKS_TEXT));
  EXPECT_EQ(ReadFile(victim), "victim");
}

// A junction as "mklink /J" makes it: a mount-point reparse point on an
// empty folder. False where the file system cannot hold one.
bool CreateJunction(const fs::path& link, const fs::path& folder) {
  // A junction is set on an existing folder, so the folder is made first. It fails if the name is
  // already taken.
  if (!::CreateDirectoryW(link.c_str(), nullptr)) return false;
  // FILE_FLAG_BACKUP_SEMANTICS is needed to open a folder at all, and FILE_FLAG_OPEN_REPARSE_POINT
  // opens the folder itself and not what it may point to.
  const HANDLE handle =
      ::CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  bool created = false;
  if (handle != INVALID_HANDLE_VALUE) {
    // The substitute name must be an absolute path in the form the NT kernel uses, hence the
    // prefix.
    const std::wstring substitute = L"\\??\\" + fs::absolute(folder).wstring();
    const auto nameBytes = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
    // Tag, data length, reserved; the four offsets and lengths; the
    // substitute name and an empty print name, each ended by a null.
    std::vector<WORD> data(4 + 4 + substitute.size() + 2, 0);
    // A DWORD, so it fills the first two WORDs of the buffer.
    const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    std::memcpy(data.data(), &tag, sizeof tag);
    // Counts the bytes after the 8-byte header. For a substitute name of 10 characters the buffer
    // has 4 + 4 + 10 + 2 = 20 WORDs, so this is (20 - 4) * 2 = 32.
    data[2] = static_cast<WORD>((data.size() - 4) * sizeof(WORD));
    data[5] = nameBytes;
    // The print name starts behind the substitute name and its null: 20 + 2 = 22 bytes in that
    // example. Its length in data[7] stays 0, as does the substitute name's offset in data[4].
    data[6] = static_cast<WORD>(nameBytes + sizeof(wchar_t));
    std::memcpy(data.data() + 8, substitute.data(), nameBytes);
    // DeviceIoControl requires this address when no OVERLAPPED is given, although the value is not
    // used.
    DWORD returned = 0;
    created = ::DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, data.data(),
                                static_cast<DWORD>(data.size() * sizeof(WORD)), nullptr, 0,
                                &returned, nullptr) != 0;
    ::CloseHandle(handle);
  }
  // Comes after the handle is closed, as the folder cannot be removed while it is open without
  // sharing. A plain folder left here would block the target name for a reason that has nothing to
  // do with links.
  if (!created) ::RemoveDirectoryW(link.c_str());
  return created;
}

// Symbolic links need a right that not every account has, and older Wine
// keeps no reparse points at all: a kind of link the system cannot make
// here is named in the output and left out.
TEST_F(SpecialFiles, LinksAtTheTargetNameAreRefused) {
  const testing::TempDir elsewhere;
  const fs::path victim = testing::NativePath(elsewhere / "precious.txt");
  const std::string input = AddFile("A.DAT", PriceFile(295, 1, CRLF));
  const fs::path target = testing::NativePath(input + ".csv");
  struct Case {
    const char* what;
    // Returns false if the system cannot make the link, which leaves the case out and does not
    // fail it.
    std::function<bool()> plant;
  };
  const std::vector<Case> cases{
      {"symbolic link to a file",
       [&] {
         // The overload with an error code turns a missing right into false; the other one would
         // throw and end the test.
         std::error_code failed;
         fs::create_symlink(victim, target, failed);
         return !failed;
       }},
      {"symbolic link to a folder",
       [&] {
         std::error_code failed;
         fs::create_directory_symlink(elsewhere.Path(), target, failed);
         return !failed;
       }},
      {"junction", [&] { return CreateJunction(target, elsewhere.Path()); }},
  };
  int tried = 0;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    testing::WriteFile(testing::Utf8Path(victim), "victim");
    if (!test.plant()) {
      std::cout << "Not tried, the system cannot make it here: " << test.what << std::endl;
      continue;
    }
    ++tried;
    host_.log.clear();
    Drop({input});
    // The start of the line is required for each kind of link. The reason after it is pinned below
    // only for a link to a file.
    const std::string refused =
        "Wir haben ein Problem: Datei \"" + input + ".csv\" kann nicht erstellt werden. ";
    EXPECT_EQ(host_.log.back().substr(0, refused.size()), refused);
    // is_directory follows the link, so this picks the link to a file and leaves out those to
    // folders.
    if (fs::is_symlink(target) && !fs::is_directory(target)) {
      EXPECT_EQ(host_.log.back(), refused + std::string(SYMBOLIC_LINK_TEXT) + "!");
    }
    EXPECT_EQ(ReadFile(testing::Utf8Path(victim)), "victim");
    // The victim must be the only entry; a second one would have been written through a folder
    // link.
    EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere.Path()), fs::directory_iterator()), 1);
    std::error_code ignored;
    fs::remove(target, ignored);
  }
  // Reports a skip, so that a system without any links does not look like one where the refusal
  // was checked.
  if (tried == 0) GTEST_SKIP() << "the system here makes neither symbolic links nor junctions";
}

#endif

// What writing the log meets comes as a C library error number, whose own
// texts are English on Windows; the user reads the system's German ones.
TEST(LibraryErrorText, ReadsAsTheSystemsOwnText) {
  for (const auto& [errnoValue, wording] : std::vector<std::pair<int, testing::SystemWording>>{
           {ENOSPC, testing::DISK_FULL},
           {EPIPE, testing::BROKEN_PIPE},
           {EBADF, testing::INVALID_HANDLE},
           {EACCES, testing::ACCESS_DENIED},
           {EIO, testing::IO_DEVICE},
       }) {
    EXPECT_EQ(LibraryErrorText(errnoValue), testing::Worded(wording)) << errnoValue;
    // Catches the C library's own text being passed through unchanged.
    EXPECT_NE(LibraryErrorText(errnoValue), std::strerror(errnoValue)) << errnoValue;
  }
}

}  // namespace
}  // namespace kalvoran
