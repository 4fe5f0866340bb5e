#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "write_behind.h"

namespace kalvoran {

// A target file, staged: written where its name does not show it and put
// under that name by PutInPlace, in one step, once whole. Dropped on any
// other way out, so that the name keeps what it held. Lines collect in a
// buffer that the caller lends and reach the system in big writes. With a
// WriteBehind the buffer is used in two halves: while the system takes one,
// lines collect in the other.
class TargetFile final {
 public:
  // Throws ConversionError when the file cannot be created, or what is at
  // its name may not be replaced. writeBehind may be nullptr, and must
  // outlive this object.
  TargetFile(FileSystem& fileSystem, std::string path, std::span<char> buffer,
             WriteBehind* writeBehind = nullptr);
  // Discards the file unless it was put in place.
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
    if (buffer_.size() - used_ < maxLength) MakeRoom(maxLength);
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

  // Hands what the buffer holds to the system and waits until it has all;
  // throws "Stream-Schreibfehler" when that fails.
  void Flush();
  // Collects further lines in another buffer, after a Flush.
  void MoveTo(std::span<char> buffer);

  // Lets the system allocate room for about that many bytes at once; what
  // is left of it is given back at the close.
  void Reserve(std::int64_t bytes);

  // Flushes and closes the file without putting it in place, giving up its
  // handle and buffer until Resume; throws ConversionError.
  void Park();
  // Continues a parked file with another buffer. Only the file this object
  // wrote is continued: another program may have put a different one at
  // its hidden name meanwhile. Throws ConversionError.
  void Resume(std::span<char> buffer);
  bool IsOpen() const { return handle_ != INVALID_NATIVE_HANDLE; }

  // Where the file will replace one, has the system store it on its disk,
  // behind where it writes behind; PutInPlace waits for it. Throws as Flush.
  void SyncBehind();
  // Returns once that is done; throws ConversionError when it failed.
  void AwaitSync() { AwaitBehind(); }

  // Flushes, closes and puts the file under its name, open or parked; where
  // it replaces a file, it is stored on the disk first (SyncBehind);
  // throws "Stream-Schreibfehler" when the flush fails, ConversionError as
  // at creation when the placing does.
  void PutInPlace() { PutInPlace(Replaces()); }
  // replaces: whether a file is at the name now, as the caller looked.
  void PutInPlace(bool replaces);

  const std::string& Path() const { return path_; }
  // The data lines its writer counted in it, for the summary.
  void CountRecord() { ++records_; }
  std::int64_t Records() const { return records_; }

 private:
  void Append(std::string_view bytes);
  void MakeRoom(std::size_t wanted);
  void UseBuffer(std::span<char> buffer);
  bool PostBehind(std::size_t count, std::size_t kept);
  void AwaitBehind();
  void WriteThrough(const char* data, std::size_t count);
  [[noreturn]] void ThrowWriteError() const;
  void Reopen();
  void ParkHere();
  FileIdentity Identity() const;
  bool Replaces() const;
  void SyncHere();

  FileSystem& fileSystem_;
  std::string path_;
  std::string staging_;  // the hidden name, while it has one
  NativeHandle handle_ = INVALID_NATIVE_HANDLE;
  FileIdentity parked_;  // what was parked under staging_
  bool placed_ = false;
  std::span<char> whole_;   // as lent
  std::span<char> buffer_;  // where lines collect: whole_, or one half of it
  std::size_t used_ = 0;
  WriteBehind* writeBehind_;
  WriteBehind::Write behind_;  // the other half's write, while it is under way
  std::int64_t written_ = 0;   // bytes handed to the system: the file's size
  bool reserved_ = false;
  std::int64_t records_ = 0;
  bool synced_ = false;     // or its sync is under way behind
  bool failed_ = false;     // after a failed write the rest of the buffer is void
  SystemError writeError_;  // why it failed
};

}  // namespace kalvoran
