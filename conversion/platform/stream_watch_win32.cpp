/*
 * Does the same work through the Windows C library's descriptor calls, with -1 for no descriptor.
 */
#include <io.h>
#include <stdio.h>

#include "stream_watch.h"

namespace kalvoran {

StreamWatch::StreamWatch(std::FILE* stream)
    : descriptor_(stream == nullptr ? -1 : ::_dup(::_fileno(stream))) {}

StreamWatch::~StreamWatch() {
  if (descriptor_ >= 0) ::_close(descriptor_);
}

std::int64_t StreamWatch::Position() const {
  // The 64-bit call also reports offsets past 2 GiB.
  return descriptor_ < 0 ? -1 : ::_lseeki64(descriptor_, 0, SEEK_CUR);
}

std::int64_t StreamWatch::Size() const {
  return descriptor_ < 0 ? -1 : ::_filelengthi64(descriptor_);
}

}  // namespace kalvoran
