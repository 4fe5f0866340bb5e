#pragma once

#include <string>

namespace kalvoran {

// A path given on a command line made absolute as the system itself does,
// UTF-8 in and out; one the system cannot make absolute comes back as it
// is. On Windows that is GetFullPathNameW: UNC paths (\\server\share\...)
// keep their server, a drive-relative path (C:PREISE.DAT) takes that
// drive's current folder, and trailing dots and blanks of a name are
// dropped, as every program that opens the name would drop them; a path in
// the \\?\ form is absolute already and kept byte for byte.
std::string AbsolutePath(const std::string& path);

}  // namespace kalvoran
