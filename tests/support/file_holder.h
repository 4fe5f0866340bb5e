/*
 * Keeps a file locked for the lifetime of an object, creating the file if it is missing. The
 * constructor does not wait for a lock; the caller must ask Held whether it was obtained.
 */
#pragma once

#include <string>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace kalvoran::testing {

// Holds a file the way another program does that opens it without sharing.
class FileHolder {
 public:
  explicit FileHolder(const std::string& path) {
#ifdef _WIN32
    const std::wstring wide(path.begin(), path.end());
    handle_ = ::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    held_ = handle_ != INVALID_HANDLE_VALUE;
#else
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // flock is advisory: it stops only programs that ask for the lock themselves.
    held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
#endif
  }
  ~FileHolder() {
#ifdef _WIN32
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
#else
    // Closing the descriptor also gives up the lock.
    if (fd_ >= 0) ::close(fd_);
#endif
  }
  FileHolder(const FileHolder&) = delete;
  FileHolder& operator=(const FileHolder&) = delete;

  bool Held() const { return held_; }

 private:
  bool held_ = false;
#ifdef _WIN32
  HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
  int fd_ = -1;
#endif
};

}  // namespace kalvoran::testing
