#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "../conversion_error.h"
#include "system_error_text.h"
#include "workbook_scratch.h"

namespace kalvoran {
namespace {

std::string TempFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

[[noreturn]] void ThrowScratchError(int code) {
  // Not the folder's fault: a split input's workbooks are all open at once.
  if (code == EMFILE || code == ENFILE) {
    throw ConversionError(
        "Zu viele Dateien auf einmal ge\u00f6ffnet (eine Arbeitsmappe je "
        "Hauptwarengruppe): " +
        SystemErrorText(code));
  }
  throw ConversionError("Im Ordner f\u00fcr tempor\u00e4re Dateien \"" + TempFolder() +
                        "\" l\u00e4sst sich keine Datei anlegen: " + SystemErrorText(code));
}

}  // namespace

// An unnamed file, which the library reaches through the name the system
// gives every open file of the process; where there is none, a name of our
// own that goes as soon as the workbook has been read.
WorkbookScratch::WorkbookScratch() {
  const std::string folder = TempFolder();
#ifdef O_TMPFILE
  int fd;
  do {
    fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0) {
    const std::string byDescriptor = "/proc/self/fd/" + std::to_string(fd);
    if (::access(byDescriptor.c_str(), W_OK) == 0) {
      handle_ = fd;
      libraryPath_ = byDescriptor;
      return;
    }
    ::close(fd);
  }
#endif
  std::string name = folder + "/kalvoran-XXXXXX.xlsx";
  const int named = ::mkstemps(name.data(), 5);
  if (named < 0) ThrowScratchError(errno);
  ::fcntl(named, F_SETFD, FD_CLOEXEC);
  ::close(named);
  libraryPath_ = std::move(name);
  named_ = true;
}

WorkbookScratch::~WorkbookScratch() {
  if (handle_ != INVALID_NATIVE_HANDLE) ::close(static_cast<int>(handle_));
  if (named_) ::unlink(libraryPath_.c_str());
}

void WorkbookScratch::OpenAssembled() {
  if (!named_) {
    if (::lseek(static_cast<int>(handle_), 0, SEEK_SET) < 0) ThrowScratchError(errno);
    return;
  }
  int fd;
  do {
    fd = ::open(libraryPath_.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) ThrowScratchError(errno);
  ::unlink(libraryPath_.c_str());
  named_ = false;
  handle_ = fd;
}

std::int64_t WorkbookScratch::Read(char* buffer, std::size_t count) {
  ssize_t read;
  do {
    read = ::read(static_cast<int>(handle_), buffer, count);
  } while (read < 0 && errno == EINTR);
  return read;
}

// The library's default: a file in TMPDIR or /tmp that it removes from the
// folder right after making it.
std::string WorkbookTempFolder() { return {}; }

}  // namespace kalvoran
