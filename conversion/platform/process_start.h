#pragma once

namespace kalvoran {

// Opens standard input, output and error on the null device where the
// program was started with them closed (as some schedulers do), so that no
// file the program opens takes their place and receives what is meant for
// the console.
void KeepStandardStreamsOpen();

}  // namespace kalvoran
