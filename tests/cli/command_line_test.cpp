// The arguments of kalvoran-run, read in process: what run they ask for,
// or the text and exit status they end the program with.
#include "command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace kalvoran {
namespace {

// The settings of a request in a word each, the defaults included.
std::string Settings(const RunRequest& request) {
  // The words come in the fixed order below, not in that of the arguments, so a case must spell
  // its expected text that way. Ansi, and a log style or progress display that no option chose,
  // add no word.
  const TZielformat& format = request.format;
  // Drops the dot, so ".csv" becomes "csv"; an empty suffix would make substr throw
  // std::out_of_range.
  std::string text(format.DateiSuffix.substr(1));
  const std::pair<std::string_view, const char*> lineEnds[] = {
      {CRLF, " crlf"}, {LF, " lf"}, {CR, " cr"}, {LFCR, " lfcr"}};
  // An empty line end matches none of the four, which is why "--eol none" is expected as "csv"
  // alone.
  for (const auto& [lineEnd, name] : lineEnds) {
    if (format.sOutZeilenEnde == lineEnd) text += name;
  }
  if (format.Cent2Euro) text += " euro";
  if (format.SplittHWG) text += " split";
  if (format.Kodierung == TKodierung::Utf8) text += " utf-8";
  if (format.Kodierung == TKodierung::Utf8Bom) text += " utf-8-bom";
  if (format.FelderQuoten) text += " quote";
  if (request.logStyle == LogStyle::Json) text += " json";
  if (request.logStyle == LogStyle::Quiet) text += " quiet";
  if (request.progress == ProgressDisplay::Always) text += " progress";
  if (request.progress == ProgressDisplay::Never) text += " no-progress";
  if (!request.zielVerzeichnis.empty()) text += " target=" + request.zielVerzeichnis;
  return text;
}

// A relative path as the program makes it absolute.
std::string Here(const char* name) { return testing::Utf8Path(std::filesystem::absolute(name)); }

// Taken by value, since the cases are const and the name has to go in front, where argv[0] stands.
std::vector<std::string> WithProgramName(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "kalvoran-run");
  return arguments;
}

std::string Shown(const std::vector<std::string>& arguments) {
  std::string shown;
  // The brackets keep an empty argument visible: {"--target", ""} reads "[--target] [] ".
  for (const auto& argument : arguments) shown += "[" + argument + "] ";
  return shown;
}

TEST(CommandLine, ArgumentsBecomeTheRunRequest) {
  const testing::TempDir dir;
  const std::string a = dir / "A.DAT";
  const std::string target = dir / "ziel";
  struct Case {
    std::vector<std::string> arguments;
    std::string settings;
    std::vector<std::string> paths;
  };
  // The first case holds the defaults, a lone path giving "csv crlf"; later ones differ from it by
  // their options or paths. Where "--encoding ansi" follows "--encoding=utf-8-bom", the encoding's
  // word is gone again and the text is back at "csv crlf".
  const std::vector<Case> cases{
      {{a}, "csv crlf", {a}},
      {{"--suffix", "txt", "--eol", "lf", a}, "txt lf", {a}},
      {{"--suffix", "xlsx", "--split", a}, "xlsx crlf split", {a}},
      {{"--suffix=csv", "--eol=cr", a}, "csv cr", {a}},
      {{"--eol", "lfcr", a}, "csv lfcr", {a}},
      {{"--eol", "none", a}, "csv", {a}},
      {{"--euro", "--split", a}, "csv crlf euro split", {a}},
      {{"--json", "--progress", a}, "csv crlf json progress", {a}},
      {{"--encoding", "utf-8", "--quote", a}, "csv crlf utf-8 quote", {a}},
      {{"--encoding=utf-8-bom", a}, "csv crlf utf-8-bom", {a}},
      {{"--encoding=utf-8-bom", "--encoding", "ansi", a}, "csv crlf", {a}},
      {{"--quiet", "--no-progress", a}, "csv crlf quiet no-progress", {a}},
      {{"--target", target, a}, "csv crlf target=" + target, {a}},
      {{"--target=" + target, a}, "csv crlf target=" + target, {a}},
      // The last of an option given twice counts; paths keep their order
      // and repeats; an empty name is a path like any other.
      {{"--eol", "lf", a, "--eol", "cr", a}, "csv cr", {a, a}},
      {{a, "", a}, "csv crlf", {a, "", a}},
      // After "--" everything is a path, also what looks like an option.
      {{"--", "-B.DAT", "--json"}, "csv crlf", {Here("-B.DAT"), Here("--json")}},
      // Relative paths come back absolute, as a drop hands them.
      {{"A.DAT", a}, "csv crlf", {Here("A.DAT"), a}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Shown(c.arguments));
    const CommandLine line = ReadCommandLine(WithProgramName(c.arguments));
    // ASSERT rather than EXPECT, since the next lines dereference the run: a refused command line
    // ends the whole test here, showing its error, and the cases after it are not tried.
    ASSERT_TRUE(line.run.has_value()) << line.error;
    EXPECT_EQ(Settings(*line.run), c.settings);
    EXPECT_EQ(line.run->paths, c.paths);
    // Joined, so that one check finds text in either; an accepted run must print nothing.
    EXPECT_EQ(line.output + line.error, "");
  }
}

TEST(CommandLine, BadArgumentIsNamedInGermanWithStatusTwo) {
  const std::string a = "/A.DAT";
  struct Case {
    std::vector<std::string> arguments;
    // The middle of the message only; the check below puts the program name before it and the hint
    // at the help after it.
    std::string error;
  };
  // An unknown option is named without its value, so "--bogus=1" is reported as "--bogus". An
  // empty value counts as a missing one, whether after "=" or as its own argument, and allowed
  // values are matched exactly: "CRLF" does not pass for "crlf".
  const std::vector<Case> cases{
      {{}, "mindestens ein PFAD ist anzugeben"},
      {{"--json"}, "mindestens ein PFAD ist anzugeben"},
      {{"--"}, "mindestens ein PFAD ist anzugeben"},
      {{"--bogus", a}, "unbekannte Option --bogus"},
      {{"--bogus=1", a}, "unbekannte Option --bogus"},
      {{"-x", a}, "unbekannte Option -x"},
      {{"-"}, "- (die Standardeingabe) kann nicht umgewandelt werden; bitte eine Datei nennen"},
      {{"--euro=ja", a}, "Option --euro nimmt keinen Wert"},
      {{"--help=ja"}, "Option --help nimmt keinen Wert"},
      {{"--target=", a, a}, "Option --target braucht einen Wert"},
      {{"--target", "", a}, "Option --target braucht einen Wert"},
      {{a, "--target"}, "Option --target braucht einen Wert"},
      {{"--suffix=xls", a},
       "Wert \"xls\" f\u00fcr --suffix ist ung\u00fcltig; erlaubt: csv, txt, xlsx"},
      {{"--eol", "CRLF", a},
       "Wert \"CRLF\" f\u00fcr --eol ist ung\u00fcltig; erlaubt: crlf, lf, cr, lfcr, none"},
      {{"--eol", "lf,", a},
       "Wert \"lf,\" f\u00fcr --eol ist ung\u00fcltig; erlaubt: crlf, lf, cr, lfcr, none"},
      {{"--encoding", "utf8", a},
       "Wert \"utf8\" f\u00fcr --encoding ist ung\u00fcltig; erlaubt: ansi, utf-8, utf-8-bom"},
      {{"--quote=ja", a}, "Option --quote nimmt keinen Wert"},
      {{"--json", "--quiet", a}, "--json und --quiet schlie\u00dfen einander aus"},
      {{"--progress", "--no-progress", a},
       "--progress und --no-progress schlie\u00dfen einander aus"},
      // Named escaped, as in the log: no terminal control, no line break.
      {{"--b\x1b[2J\xe2\x80\xa8", a}, "unbekannte Option --b\\x1b[2J\\u2028"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Shown(c.arguments));
    const CommandLine line = ReadCommandLine(WithProgramName(c.arguments));
    EXPECT_FALSE(line.run.has_value());
    EXPECT_EQ(line.exitStatus, 2);
    // Compares the whole text: {"--json"} must give "kalvoran-run: mindestens ein PFAD ist
    // anzugeben", then the line with the hint.
    EXPECT_EQ(line.error, "kalvoran-run: " + c.error + "\nMehr dazu: kalvoran-run --help\n");
    EXPECT_EQ(line.output, "");
  }
}

// Help and version win over every other argument, also a bad one after them.
TEST(CommandLine, HelpAndVersionEndTheProgramWithStatusZero) {
  struct Case {
    std::vector<std::string> arguments;
    std::string output;
  };
  // The std::string on the left keeps each + a joining of text, even where the version is a plain
  // literal.
  const std::string version = std::string("kalvoran-run ") + KALVORAN_VERSION + "\n";
  // "--json" and "--quiet" exclude each other and end with status 2 in the test above; with "-h"
  // behind them the help must come instead, with status 0.
  const std::vector<Case> cases{
      {{"--help"}, HelpText()},
      {{"-h"}, HelpText()},
      {{"--json", "--quiet", "-h"}, HelpText()},
      {{"--version"}, version},
      {{"/A.DAT", "--version"}, version},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Shown(c.arguments));
    const CommandLine line = ReadCommandLine(WithProgramName(c.arguments));
    EXPECT_FALSE(line.run.has_value());
    EXPECT_EQ(line.exitStatus, 0);
    // For the help this proves only that HelpText comes out unchanged; what that text holds is
    // checked after the loop.
    EXPECT_EQ(line.output, c.output);
    EXPECT_EQ(line.error, "");
  }
  // The blanks around the 3 look for it as an entry of its own, not as a digit inside a word or
  // number.
  for (const char* option : {"Aufruf: kalvoran-run", "-h, --help", "--version", "--suffix", "--eol",
                             "--euro", "--split", "--target", "--json", "--quiet", "--progress",
                             "--no-progress", "PFAD", "Exit-Status", "  3  "}) {
    EXPECT_NE(HelpText().find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace kalvoran
