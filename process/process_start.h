#pragma once

namespace kalvoran {

// What both programs do first, before anything opens a file or writes:
// - standard input, output and error are opened on the null device where
//   the program was started with them closed (as some schedulers do), so
//   that no file the program opens takes their place and receives what is
//   meant for the console;
// - a pipe whose reader went away is a write error like any other, not the
//   end of the program and its log;
// - a file that grows beyond the limit of the process (ulimit -f) fails its
//   write as any other file that is too large, and kills nothing;
// - the mark that the installer looks for is held for the program's whole
//   life.
void StartProcess();

}  // namespace kalvoran
