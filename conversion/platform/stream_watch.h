#pragma once

#include <cstdint>
#include <cstdio>

namespace kalvoran {

// Follows how far a C stream that another thread reads has got, through a
// duplicate of its descriptor: the duplicate shares the stream's position
// and stays valid when the stream is closed. Made on the stream owner's
// thread while the stream is open.
class StreamWatch final {
 public:
  explicit StreamWatch(std::FILE* stream);
  ~StreamWatch();
  StreamWatch(const StreamWatch&) = delete;
  StreamWatch& operator=(const StreamWatch&) = delete;

  // The stream's position and its file's size; -1 when the system cannot tell.
  std::int64_t Position() const;
  std::int64_t Size() const;

 private:
  int descriptor_ = -1;
};

}  // namespace kalvoran
