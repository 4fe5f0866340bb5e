#pragma once

#include <string>

namespace kalvoran {

// What a failed file operation comes down to, as far as the user can do
// something about it.
enum class FailureCause {
  Other,
  Held,      // another program has the file open or locked
  Denied,    // no right to write or read there, or the medium is read-only
  DiskFull,  // no room left on the medium, or the quota is used up
  TooLarge,  // the file would outgrow what the file system allows
  Device,    // the medium or the network connection failed
  Missing,   // the file or its folder is not there
};

// The system's own description of a failed call, UTF-8.
struct SystemError {
  std::string message;
  // The name is a pipe, a device, a socket or the like: no price file.
  bool notRegularFile = false;
  // The name leads to another file than the one expected there.
  bool replaced = false;
  FailureCause cause = FailureCause::Other;
};

}  // namespace kalvoran
