#pragma once

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
#endif

namespace kalvoran::testing {

// The system's codes for the failures a test file system plays.
#ifdef _WIN32
inline constexpr int DISK_FULL_CODE = ERROR_DISK_FULL;
inline constexpr int TOO_LARGE_CODE = ERROR_FILE_TOO_LARGE;
inline constexpr int IO_ERROR_CODE = ERROR_IO_DEVICE;
inline constexpr int ACCESS_DENIED_CODE = ERROR_ACCESS_DENIED;
#else
inline constexpr int DISK_FULL_CODE = ENOSPC;
inline constexpr int TOO_LARGE_CODE = EFBIG;
inline constexpr int IO_ERROR_CODE = EIO;
inline constexpr int ACCESS_DENIED_CODE = EACCES;
#endif

}  // namespace kalvoran::testing
