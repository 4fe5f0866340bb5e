/*
 * Asks a duplicated descriptor for its offset and file size; without a descriptor both answers are
 * -1.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "stream_watch.h"

namespace kalvoran {

StreamWatch::StreamWatch(std::FILE* stream)
    : descriptor_(stream == nullptr ? -1 : ::dup(::fileno(stream))) {}

StreamWatch::~StreamWatch() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

std::int64_t StreamWatch::Position() const {
  // A move by 0 from the current place changes nothing and returns the offset.
  return descriptor_ < 0 ? -1 : ::lseek(descriptor_, 0, SEEK_CUR);
}

std::int64_t StreamWatch::Size() const {
  struct stat status {};
  if (descriptor_ < 0 || ::fstat(descriptor_, &status) != 0) return -1;
  return status.st_size;
}

}  // namespace kalvoran
