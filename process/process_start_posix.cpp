#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "process_start.h"
#include "running_mark.h"

namespace kalvoran {
namespace {

// Each open takes the lowest free descriptor, which is the closed one.
void KeepStandardStreamsOpen() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) ::close(opened);
  }
}

}  // namespace

void StartProcess() {
  KeepStandardStreamsOpen();
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  MarkProgramRunning();
}

}  // namespace kalvoran
