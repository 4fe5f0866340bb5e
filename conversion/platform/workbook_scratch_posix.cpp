#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "system_error_text.h"
#include "workbook_scratch.h"

namespace kalvoran {
namespace {

std::string TempFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

SystemError ScratchError(int code) {
  // Not the folder's fault: a split input's workbooks are all open at once.
  if (code == EMFILE || code == ENFILE) {
    return SystemError{
        "Zu viele Dateien auf einmal ge\u00f6ffnet (eine Arbeitsmappe je "
        "Hauptwarengruppe): " +
        SystemErrorText(code)};
  }
  return SystemError{"Im Ordner f\u00fcr tempor\u00e4re Dateien \"" + TempFolder() +
                     "\" l\u00e4sst sich keine Datei anlegen: " + SystemErrorText(code)};
}

}  // namespace

// An unnamed file, which the library reaches through the name the system
// gives every open file of the process; where there is none, a name of our
// own that goes as soon as the workbook has been read.
SystemResult<WorkbookScratch> WorkbookScratch::Make() {
  WorkbookScratch scratch;
  const std::string folder = TempFolder();
#ifdef O_TMPFILE
  int fd;
  do {
    fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0) {
    const std::string byDescriptor = "/proc/self/fd/" + std::to_string(fd);
    if (::access(byDescriptor.c_str(), W_OK) == 0) {
      scratch.handle_ = fd;
      scratch.libraryPath_ = byDescriptor;
      return scratch;
    }
    ::close(fd);
  }
#endif
  std::string name = folder + "/kalvoran-XXXXXX.xlsx";
  const int named = ::mkstemps(name.data(), 5);
  if (named < 0) return ScratchError(errno);
  ::fcntl(named, F_SETFD, FD_CLOEXEC);
  ::close(named);
  scratch.libraryPath_ = std::move(name);
  scratch.named_ = true;
  return scratch;
}

WorkbookScratch::~WorkbookScratch() {
  if (handle_ != INVALID_NATIVE_HANDLE) ::close(static_cast<int>(handle_));
  if (named_) ::unlink(libraryPath_.c_str());
}

SystemResult<void> WorkbookScratch::OpenAssembled() {
  if (!named_) {
    if (::lseek(static_cast<int>(handle_), 0, SEEK_SET) < 0) return ScratchError(errno);
    return {};
  }
  int fd;
  do {
    fd = ::open(libraryPath_.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return ScratchError(errno);
  ::unlink(libraryPath_.c_str());
  named_ = false;
  handle_ = fd;
  return {};
}

SystemResult<std::size_t> WorkbookScratch::Read(char* buffer, std::size_t count) {
  ssize_t read;
  do {
    read = ::read(static_cast<int>(handle_), buffer, count);
  } while (read < 0 && errno == EINTR);
  if (read < 0) return SystemErrorOf(errno);
  return static_cast<std::size_t>(read);
}

// The library's default: a file in TMPDIR or /tmp that it removes from the
// folder right after making it.
std::string WorkbookTempFolder() { return {}; }

}  // namespace kalvoran
