// A staged target that is to replace a file is its owner's alone from its
// first byte, and takes the old file's rights only at the rename; when they
// cannot be carried over, the old file stays and the log says why.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/system_error_text.h"
#include "run_fixture.h"

namespace {

// The calls that carry rights over fail with failWith while it is set; the
// conversion library, linked into this program, calls these in place of
// the C library's.
int failFchmod = 0;
int failFchown = 0;
int failAclSet = 0;

}  // namespace

extern "C" int fchmod(int fd, mode_t mode) noexcept {
  if (failFchmod != 0) {
    errno = failFchmod;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_fchmod, fd, mode));
}

extern "C" int fchown(int fd, uid_t owner, gid_t group) noexcept {
  if (failFchown != 0) {
    errno = failFchown;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_fchown, fd, owner, group));
}

extern "C" int fsetxattr(int fd, const char* name, const void* value, size_t size,
                         int flags) noexcept {
  if (failAclSet != 0 && std::string_view(name).starts_with("system.posix_acl_")) {
    errno = failAclSet;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_fsetxattr, fd, name, value, size, flags));
}

namespace kalvoran {
namespace {

namespace fs = std::filesystem;
using testing::PriceFile;
using testing::ReadFile;

class StagedRights : public testing::RunFixture {
 protected:
  void TearDown() override { failFchmod = failFchown = failAclSet = 0; }

  // The rights of every staged file this process holds in the folder: an
  // unnamed one shows as "#inode (deleted)", a hidden one by its name.
  std::vector<mode_t> StagedModes() const {
    std::vector<mode_t> modes;
    const std::string folder = dir_.Path().string() + "/";
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
      std::error_code error;
      const std::string target = fs::read_symlink(entry.path(), error).string();
      if (error || !target.starts_with(folder)) continue;
      const std::string name = target.substr(folder.size());
      if (!name.starts_with("#") && !name.starts_with(".kalvoran-")) continue;
      struct stat info {};
      if (::fstat(std::stoi(entry.path().filename().string()), &info) == 0) {
        modes.push_back(info.st_mode & 07777);
      }
    }
    return modes;
  }
};

std::string AclGrantingNobodyRead() {
  std::string acl;
  const auto put = [&acl](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) acl.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  put(2, 4);
  for (const auto& [tag, permissions, id] :
       std::vector<std::tuple<int, int, std::uint32_t>>{{0x01, 6, 0xFFFFFFFF},
                                                        {0x02, 4, 65534},
                                                        {0x04, 0, 0xFFFFFFFF},
                                                        {0x10, 4, 0xFFFFFFFF},
                                                        {0x20, 0, 0xFFFFFFFF}}) {
    put(static_cast<std::uint32_t>(tag), 2);
    put(static_cast<std::uint32_t>(permissions), 2);
    put(id, 4);
  }
  return acl;
}

struct Case {
  const char* what;
  std::optional<mode_t> oldMode;  // none: no file at the target's name
  bool acl = false;               // the old file has an ACL
  int* failing = nullptr;         // the call that fails, with EIO
};

TEST_F(StagedRights, StagedFileIsNeverWiderThanTheFileItReplaces) {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const std::vector<Case> rows{
      {"a new name: the usual rights", std::nullopt},
      {"replacing 0600", 0600},
      {"replacing 0644", 0644},
      {"replacing 0600, fchmod fails", 0600, false, &failFchmod},
      {"replacing 0640, fchown fails", 0640, false, &failFchown},
      {"replacing a file with an ACL, the ACL cannot be set", 0640, true, &failAclSet},
  };
  for (std::size_t row = 0; row < rows.size(); ++row) {
    const Case& c = rows[row];
    SCOPED_TRACE(c.what);
    const std::string input = AddFile("R" + std::to_string(row) + ".DAT", PriceFile(295, 3, CRLF));
    const std::string target = input + ".csv";
    const std::string oldBytes = "last week's list\r\n";
    if (c.oldMode) {
      testing::WriteFile(target, oldBytes);
      ASSERT_EQ(::chmod(target.c_str(), *c.oldMode), 0);
      if (c.acl) {
        const std::string acl = AclGrantingNobodyRead();
        if (::setxattr(target.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
          std::printf("not tried here, no ACLs: %s\n", c.what);
          continue;
        }
      }
    }
    std::vector<mode_t> staged;
    host_.onTick = [&](testing::RecordingHost&) {
      for (const mode_t mode : StagedModes()) staged.push_back(mode);
    };
    if (c.failing != nullptr) *c.failing = EIO;

    Drop({input});
    failFchmod = failFchown = failAclSet = 0;

    const mode_t stagedMode = c.oldMode ? 0600 : (0666 & ~mask);
    ASSERT_FALSE(staged.empty());
    for (const mode_t mode : staged) EXPECT_EQ(mode, stagedMode);
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    if (c.failing == nullptr) {
      EXPECT_EQ(host_.log.back(), "Job done!");
      EXPECT_EQ(ReadFile(target), Target(PD_2012_HEADER, testing::PriceRecords(295, 3)));
      EXPECT_EQ(info.st_mode & 0777, c.oldMode.value_or(0666 & ~mask));
    } else {
      EXPECT_TRUE(host_.log.back().starts_with(
          "Wir haben ein Problem: Datei \"" + target + "\" kann nicht erstellt werden. " +
          std::string(RIGHTS_NOT_CARRIED_TEXT) + SystemErrorText(EIO)))
          << host_.log.back();
      EXPECT_EQ(ReadFile(target), oldBytes);
      EXPECT_EQ(info.st_mode & 0777, *c.oldMode);
    }
    for (const auto& entry : fs::directory_iterator(dir_.Path())) {
      EXPECT_FALSE(entry.path().filename().string().starts_with(".kalvoran-")) << entry.path();
    }
  }
}

}  // namespace
}  // namespace kalvoran
