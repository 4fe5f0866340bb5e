#pragma once

#include <string>
#include <vector>

namespace kalvoran {

// The program's arguments in UTF-8, the encoding the conversion takes paths
// in. On Windows argv is in the ANSI code page and loses every character
// outside it, so the arguments are taken from the UTF-16 command line.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

}  // namespace kalvoran
