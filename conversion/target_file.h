#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace kalvoran {

// A target file opened without sharing. Lines collect in a buffer that the
// caller lends for the file's life and reach the system in big writes;
// everything is flushed on every way out.
class TargetFile final {
 public:
  // Throws ConversionError when the file cannot be created or opened.
  TargetFile(FileSystem& fileSystem, std::string path, WriteMode mode, std::span<char> buffer);
  // Flushes what it can and closes; errors are reported by Close() only.
  ~TargetFile();
  TargetFile(const TargetFile&) = delete;
  TargetFile& operator=(const TargetFile&) = delete;

  // Throws "Stream-Schreibfehler" when the system stores less than it gets.
  void WriteLine(std::string_view text, std::string_view lineEnd);

  // Room at the end of the buffer for a line of up to maxLength bytes, to be
  // filled in place and kept with CommitLine; nullptr when the buffer is too
  // small. Throws "Stream-Schreibfehler" when making room fails. Inline, as
  // CommitLine, since both come once a line.
  char* LineSpace(std::size_t maxLength) {
    if (maxLength > buffer_.size()) return nullptr;
    if (buffer_.size() - used_ < maxLength) Flush();
    return buffer_.data() + used_;
  }
  // Keeps the first length bytes of the last LineSpace, then lineEnd.
  void CommitLine(std::size_t length, std::string_view lineEnd) {
    used_ += length;
    if (buffer_.size() - used_ < lineEnd.size()) {
      Append(lineEnd);
      return;
    }
    // One or two bytes: copied here, not by a call to the library.
    for (const char byte : lineEnd) buffer_[used_++] = byte;
  }

  // Hands what the buffer holds to the system; throws "Stream-Schreibfehler"
  // when that fails.
  void Flush();
  // Collects further lines in another buffer, after a Flush.
  void MoveTo(std::span<char> buffer);

  // Lets the system allocate room for about that many bytes at once; what
  // is left of it is given back at the close.
  void Reserve(std::int64_t bytes);

  // Flushes and closes; throws "Stream-Schreibfehler" when that fails.
  void Close();

  // Throws ConversionError, as when it cannot be created, when the system
  // cannot tell.
  FileIdentity Identity() const;

 private:
  void Append(std::string_view bytes);
  void WriteThrough(const char* data, std::size_t count);

  FileSystem& fileSystem_;
  std::string path_;
  NativeHandle handle_ = INVALID_NATIVE_HANDLE;
  std::span<char> buffer_;
  std::size_t used_ = 0;
  bool reserved_ = false;
  bool failed_ = false;  // after a failed write the rest of the buffer is void
};

}  // namespace kalvoran
