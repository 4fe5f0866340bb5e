// A target that is there already is replaced in one step once its input is
// done: it keeps what the system knows about it besides its content, and a
// program that watches the folder sees the name appear once, whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "forwarding_file_system.h"
#include "run_fixture.h"

#ifndef _WIN32
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <sys/inotify.h>
#include <sys/xattr.h>

#include "folder_watcher.h"
#endif

namespace kalvoran {
namespace {

namespace fs = std::filesystem;
using testing::PriceFile;
using testing::ReadFile;

class TargetReplacement : public testing::RunFixture {
 protected:
  // Gives bare names in no fixed order, because directory_iterator promises none; callers should
  // compare counts or sort first.
  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.Path())) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }
};

TEST_F(TargetReplacement, OldTargetIsReplacedWholeAndNothingStagedStays) {
  const std::string input = AddFile("A.DAT", PriceFile(295, 3, CRLF));
  testing::WriteFile(input + ".csv", "last week's list, longer than this week's would be\r\n");

  Drop({input});

  EXPECT_EQ(host_.log.back(), "Job done!");
  EXPECT_EQ(ReadFile(input + ".csv"), Target(PD_2012_HEADER, testing::PriceRecords(295, 3)));
  EXPECT_EQ(FolderEntries().size(), 2u);
}

// Where a target replaces a file, the user's only good copy is at stake:
// the new file is stored on the disk before it takes the name. A new name
// is not waited for.
class SyncRecordingFileSystem final : public testing::ForwardingFileSystem {
 public:
  SystemResult<void> SyncData(NativeHandle file) override {
    const std::lock_guard lock(mutex_);
    synced.insert(file);
    return native_.SyncData(file);
  }
  SystemResult<void> PutInPlace(NativeHandle file, std::string& staging,
                                const std::string& path) override {
    const std::lock_guard lock(mutex_);
    placed.push_back(
        {testing::Utf8Path(fs::path(testing::NativePath(path)).filename()), synced.contains(file)});
    synced.erase(file);
    return native_.PutInPlace(file, staging, path);
  }

  std::mutex mutex_;
  std::set<NativeHandle> synced;
  std::vector<std::pair<std::string, bool>> placed;  // name, stored before
};

TEST_F(TargetReplacement, OnlyAFileThatReplacesAnotherIsStoredOnTheDiskFirst) {
  const std::string input = AddFile(
      "A.DAT",
      testing::JoinRecords({testing::PriceRecord(295, 0, "07"), testing::PriceRecord(295, 1, "12"),
                            testing::PriceRecord(295, 2, "07")},
                           CRLF));
  for (const bool split : {false, true}) {
    SCOPED_TRACE(split ? "split" : "one target file");
    host_.format.SplittHWG = split;
    for (const auto& entry : fs::directory_iterator(dir_.Path())) {
      if (entry.path().extension() == ".csv") fs::remove(entry.path());
    }
    testing::WriteFile(input + (split ? "_12.csv" : ".csv"), "last week's list\r\n");
    SyncRecordingFileSystem fileSystem;

    RunOn(host_, std::vector<std::string>{input}, fileSystem);

    ASSERT_EQ(host_.log.back(), "Job done!");
    using Placed = std::vector<std::pair<std::string, bool>>;
    const Placed expected = split ? Placed{{"A.DAT_07.csv", false}, {"A.DAT_12.csv", true}}
                                  : Placed{{"A.DAT.csv", true}};
    EXPECT_EQ(fileSystem.placed, expected);
  }
}

#ifdef __linux__
std::string Attribute(const std::string& path, const char* name) {
  char value[256];
  const ssize_t size = ::getxattr(path.c_str(), name, value, sizeof value);
  return size < 0 ? std::string("(none: ") + std::strerror(errno) + ")" : std::string(value, size);
}

// An access ACL as the kernel stores it: version 2, then (tag, permissions,
// id) by tag: the owner rw, user 65534 rw, the group r, the mask rw, others
// nothing.
std::string AclGrantingNobodyReadWrite() {
  std::string acl;
  // Appends the low bytes first, as the stored form wants them on any machine: put(2, 4) gives 02
  // 00 00 00.
  const auto put = [&acl](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) acl.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  put(2, 4);
  // Entries that name no particular user or group carry this id; here only the 0x02 entry has a
  // real one.
  const std::uint32_t undefined = 0xFFFFFFFF;
  // The kernel refuses an ACL whose entries are out of this order, or one that names a user but
  // has no mask (0x10). With the version, the result is 4 + 5 * 8 = 44 bytes.
  for (const auto& [tag, permissions, id] :
       std::vector<std::tuple<int, int, std::uint32_t>>{{0x01, 6, undefined},
                                                        {0x02, 6, 65534},
                                                        {0x04, 4, undefined},
                                                        {0x10, 6, undefined},
                                                        {0x20, 0, undefined}}) {
    put(static_cast<std::uint32_t>(tag), 2);
    put(static_cast<std::uint32_t>(permissions), 2);
    put(id, 4);
  }
  return acl;
}

// One row of the table below. prepare gets the target's path before the drop and returns false
// where the system refuses the setup; expect gets the same path afterwards, with a fresh stat of
// it.
struct Kept {
  const char* what;
  std::function<bool(const std::string&)> prepare;  // false: not here
  std::function<void(const std::string&, const struct stat&)> expect;
};

// Each row prepares an old target of its own, which the drop replaces.
TEST_F(TargetReplacement, ReplacedTargetKeepsItsPermissionsOwnerAclAndAttributes) {
  const bool root = ::geteuid() == 0;
  // The umask can only be read by setting it, so it is set to 0 and put back at once, before any
  // file is created.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const std::string acl = AclGrantingNobodyReadWrite();
  const std::vector<Kept> rows{
      {"a new target gets the usual permissions", [](const std::string&) { return true; },
       [mask](const std::string&, const struct stat& info) {
         // With a umask of 022 this is 0666 & ~022 = 0644.
         EXPECT_EQ(info.st_mode & 07777, 0666 & ~mask);
       }},
      {"permissions 0640",
       [](const std::string& path) {
         testing::WriteFile(path, "old");
         return ::chmod(path.c_str(), 0640) == 0;
       },
       [](const std::string&, const struct stat& info) { EXPECT_EQ(info.st_mode & 07777, 0640); }},
      {"another user's file, mode 0600",
       [root](const std::string& path) {
         testing::WriteFile(path, "old");
         // Giving a file to another user takes root. For others the condition stops before chown
         // and the row counts as not tried.
         return root && ::chown(path.c_str(), 65534, 65534) == 0 &&
                ::chmod(path.c_str(), 0600) == 0;
       },
       [](const std::string&, const struct stat& info) {
         EXPECT_EQ(info.st_uid, 65534u);
         EXPECT_EQ(info.st_gid, 65534u);
         EXPECT_EQ(info.st_mode & 07777, 0600);
       }},
      {"a user.* extended attribute",
       [](const std::string& path) {
         testing::WriteFile(path, "old");
         // Fails on file systems without user attributes, which skips the row.
         return ::setxattr(path.c_str(), "user.pruefung", "ok", 2, 0) == 0;
       },
       [](const std::string& path, const struct stat&) {
         EXPECT_EQ(Attribute(path, "user.pruefung"), "ok");
       }},
      {"an ACL granting one more user read and write",
       [&acl](const std::string& path) {
         testing::WriteFile(path, "old");
         return ::setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
       },
       [&acl](const std::string& path, const struct stat& info) {
         EXPECT_EQ(Attribute(path, "system.posix_acl_access"), acl);
         // Once a file has an ACL, the group bits of its mode show the mask and not the group's
         // own entry: rw (0060) here, though the group entry grants only r.
         EXPECT_EQ(info.st_mode & 0070, 0060);  // the mask
       }},
  };
  int tried = 0;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    SCOPED_TRACE(rows[row].what);
    // Each row has its own input, R0.DAT, R1.DAT and so on, so no row finds a target left by an
    // earlier one.
    const std::string input = AddFile("R" + std::to_string(row) + ".DAT", PriceFile(295, 2, CRLF));
    if (!rows[row].prepare(input + ".csv")) {
      std::printf("not tried here: %s\n", rows[row].what);
      continue;
    }
    ++tried;

    Drop({input});

    ASSERT_EQ(host_.log.back(), "Job done!");
    EXPECT_EQ(ReadFile(input + ".csv"), Target(PD_2012_HEADER, testing::PriceRecords(295, 2)));
    struct stat info {};
    ASSERT_EQ(::stat((input + ".csv").c_str(), &info), 0);
    rows[row].expect(input + ".csv", info);
  }
  // The first two rows need neither root nor attribute support, so fewer than two means the setup
  // itself is broken.
  EXPECT_GE(tried, 2);
}

// inotify reports what a watcher of the folder sees; of the final names no
// change but their arrival by rename, after which they are complete.
TEST_F(TargetReplacement, FolderWatcherSeesEachTargetAppearOnceWhole) {
  for (const bool split : {false, true}) {
    SCOPED_TRACE(split ? "split" : "one target file");
    const std::string input = AddFile(split ? "S.DAT" : "A.DAT",
                                      testing::JoinRecords({testing::PriceRecord(295, 0, "07"),
                                                            testing::PriceRecord(295, 1, "12"),
                                                            testing::PriceRecord(295, 2, "07")},
                                                           CRLF));
    const std::vector<std::string> targets =
        split ? std::vector<std::string>{"S.DAT_07.csv", "S.DAT_12.csv"}
              : std::vector<std::string>{"A.DAT.csv"};
    for (const std::string& target : targets) testing::WriteFile(Path(target), "old");
    host_.format.SplittHWG = split;
    const testing::FolderWatcher watcher(
        dir_.Path(), IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE | IN_ATTRIB);
    ASSERT_TRUE(watcher.Watching());

    Drop({input});

    const std::map<std::string, std::vector<std::uint32_t>> seen = watcher.TakeEvents();
    for (const std::string& target : targets) {
      EXPECT_EQ(seen.at(target), std::vector<std::uint32_t>{IN_MOVED_TO}) << target;
    }
    EXPECT_EQ(host_.log.back(), "Job done!");
  }
}

// A new name is the finished file's own from its first moment: it is
// created whole and never written after, and no hidden name comes and goes.
TEST_F(TargetReplacement, NewTargetNameAppearsWholeInOneStep) {
  const std::string input = AddFile("N.DAT", PriceFile(295, 3, CRLF));
  const testing::FolderWatcher watcher(dir_.Path(),
                                       IN_CREATE | IN_MODIFY | IN_MOVED_TO | IN_DELETE);
  ASSERT_TRUE(watcher.Watching());

  Drop({input});

  const std::map<std::string, std::vector<std::uint32_t>> seen = watcher.TakeEvents();
  ASSERT_TRUE(seen.contains("N.DAT.csv"));
  EXPECT_EQ(seen.at("N.DAT.csv"), std::vector<std::uint32_t>{IN_CREATE});
  // The unnamed file's writes show as "#<inode>"; no name of ours comes and goes.
  for (const auto& [name, masks] : seen) {
    EXPECT_FALSE(name.starts_with(".kalvoran-")) << name;
  }
  const std::string written = ReadFile(input + ".csv");
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 4) << "the header and three lines";
  EXPECT_EQ(host_.log.back(), "Job done!");
}
#endif

#ifndef _WIN32
// Root could write into a folder without write permission; a file system
// mounted read-only stops it too.
TEST_F(TargetReplacement, FolderThatTakesNoNewFileIsNamed) {
  const testing::TempDir locked;
  bool mounted = false;
  if (::geteuid() == 0) {
    mounted = ::mount("tmpfs", locked.Path().c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0;
    if (!mounted) GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  } else {
    ASSERT_EQ(::chmod(locked.Path().c_str(), 0555), 0);
  }
  host_.zielVerzeichnis = locked.Path().string();

  Drop({AddFile("A.DAT", PriceFile(295, 1, CRLF))});

  const std::string folder = Completed(locked.Path().string());
  EXPECT_TRUE(host_.log.back().starts_with("Wir haben ein Problem: Datei \"" + folder +
                                           "A.DAT.csv\" kann nicht erstellt werden. Im Ordner \"" +
                                           folder + "\" lassen sich keine Dateien anlegen: "))
      << host_.log.back();
  if (mounted) {
    ::umount2(locked.Path().c_str(), MNT_DETACH);
  } else {
    ::chmod(locked.Path().c_str(), 0755);
  }
}
#endif

}  // namespace
}  // namespace kalvoran
