#include "command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace kalvoran {
namespace {

constexpr const char* kProgram = "kalvoran-run";

const std::map<std::string, SettingEntry> kLineEnds{{"crlf", SettingEntry::mi_CRLF},
                                                    {"lf", SettingEntry::mi_LF},
                                                    {"cr", SettingEntry::mi_CR},
                                                    {"lfcr", SettingEntry::mi_LFCR}};

// Paths are UTF-8, which std::filesystem takes only as char8_t on Windows.
std::string Absolute(const std::string& path) {
  if (path.empty()) return path;
  const std::filesystem::path native(std::u8string(path.begin(), path.end()));
  if (native.is_absolute()) return path;
  std::error_code error;
  const std::u8string absolute = std::filesystem::absolute(native, error).u8string();
  return error ? path : std::string(absolute.begin(), absolute.end());
}

void Print(std::FILE* stream, const std::string& text) {
  std::fputs(text.c_str(), stream);
  std::fflush(stream);
}

}  // namespace

std::optional<int> ParseCommandLine(std::vector<std::string> arguments, RunRequest& request) {
  CLI::App app(
      "Converts price files of the layouts PD 2009 and PD 2012 into semicolon-separated\n"
      "files, as one drop of the files on the Kalvoran window does, and prints the log\n"
      "to standard output, one line per entry, control characters escaped.",
      kProgram);
  app.allow_windows_style_options(false);
  app.footer(
      "Exit status: 0 when the run ended with \"Job done!\", 1 when it ended otherwise\n"
      "or the log could not be written (an input that cannot be opened is reported on\n"
      "standard error), 2 for bad arguments.");

  std::string suffix = "csv";
  std::string lineEnd = "crlf";
  bool euro = false;
  bool split = false;
  // Answered before the other arguments are checked, as --help is.
  app.add_flag_callback(
      "--version", [] { throw CLI::CallForVersion(); }, "Print the program's version and exit");
  app.add_option("--suffix", suffix, "Suffix of the target files (default: csv)")
      ->check(CLI::IsMember({"csv", "txt"}))
      ->option_text("csv|txt");
  app.add_option("--eol", lineEnd, "Line end after every output line (default: crlf; none: no run)")
      ->check(CLI::IsMember({"crlf", "lf", "cr", "lfcr", "none"}))
      ->option_text("crlf|lf|cr|lfcr|none");
  app.add_flag("--euro", euro, "Turn the PD 2009 amounts from cents into euros");
  app.add_flag("--split", split, "One target file per main product group (HWG)");
  app.add_option("--target", request.zielVerzeichnis,
                 "Folder of the target files (default: the first file's folder)")
      ->option_text("DIR");
  app.add_option("PATH", request.paths, "Price files to convert, in this order")
      ->required()
      ->option_text("...");

  // CLI11 takes the arguments last first, without the program's name.
  if (!arguments.empty()) arguments.erase(arguments.begin());
  std::reverse(arguments.begin(), arguments.end());
  try {
    app.parse(arguments);
    if (std::count(request.paths.begin(), request.paths.end(), "-") > 0) {
      throw CLI::ValidationError("PATH", "- (standard input) cannot be converted; name a file");
    }
  } catch (const CLI::CallForHelp&) {
    Print(stdout, app.help());
    return 0;
  } catch (const CLI::CallForVersion&) {
    Print(stdout, std::string(kProgram) + " " + KALVORAN_VERSION + "\n");
    return 0;
  } catch (const CLI::ParseError& error) {
    Print(stderr, std::string(kProgram) + ": " + error.what() + "\nTry '" + kProgram +
                      " --help' for more information.\n");
    return 2;
  }

  request.checked[SettingEntry::mi_CSV] = suffix == "csv";
  for (const auto& [name, entry] : kLineEnds) request.checked[entry] = name == lineEnd;
  request.checked[SettingEntry::mi_EURO] = euro;
  request.checked[SettingEntry::mi_HWG_Trennen] = split;
  request.zielVerzeichnis = Absolute(request.zielVerzeichnis);
  for (std::string& path : request.paths) path = Absolute(path);
  return std::nullopt;
}

}  // namespace kalvoran
