#include "utf8_command_line.h"

namespace kalvoran {

// The arguments' bytes as given, which the conversion takes as they are.
std::vector<std::string> Utf8Arguments(int argc, char** argv) { return {argv, argv + argc}; }

}  // namespace kalvoran
