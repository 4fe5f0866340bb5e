#pragma once

#include <fcntl.h>
#include <unistd.h>

namespace kalvoran::testing {

// A POSIX file descriptor that the test holds open, as another program
// would, until it goes out of scope.
class Descriptor final {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int Get() const { return fd_; }

  // A lock of the fcntl kind (F_RDLCK, F_WRLCK) on the whole file, as office
  // suites take on Linux; false with errno set when refused.
  bool LockWhole(short type) const {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    return ::fcntl(fd_, F_SETLK, &range) == 0;
  }

 private:
  int fd_;
};

}  // namespace kalvoran::testing
