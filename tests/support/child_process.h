#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace kalvoran::testing {

// In a forked child: becomes the program with the arguments; never returns.
[[noreturn]] inline void BecomeProgram(const std::string& path,
                                       const std::vector<std::string>& arguments) {
  const std::string program = std::filesystem::absolute(path).string();
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  ::_exit(127);
}

// Everything written to a stream so far, from its start.
inline std::string WrittenSoFar(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) text.push_back(static_cast<char>(c));
  return text;
}

}  // namespace kalvoran::testing
