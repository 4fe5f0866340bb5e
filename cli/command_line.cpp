/*
 * Turns the program's arguments into a request for a conversion run, or into a text to print and
 * an exit status. The arguments are first read as given into plain option values, with the first
 * mistake thrown as an exception, and only a set that passed all checks is mapped to the run's
 * settings. Reading prints nothing and returns its outcome as a value; the last function prints it
 * and tells the caller whether to run or to exit. The option table, the lookup maps, the default
 * values and the help text repeat the same words, so a new choice has to be added to each of them
 * that names it.
 */
#include "command_line.h"

#include <cstdio>
#include <map>
#include <string_view>

#include "control_characters.h"
#include "exit_status.h"
#include "platform/absolute_path.h"

namespace kalvoran {
namespace {

constexpr std::string_view kProgram = "kalvoran-run";

// "none" chooses no line end, and the run then starts nothing.
const std::map<std::string, std::string_view> kLineEnds{
    {"crlf", CRLF}, {"lf", LF}, {"cr", CR}, {"lfcr", LFCR}, {"none", {}}};
// The keys have to match the choices listed for --suffix in kOptions: a word allowed there but
// absent here would make at() in RequestOf throw.
const std::map<std::string, std::string_view> kSuffixes{
    {"csv", ".csv"}, {"txt", ".txt"}, {"xlsx", ".xlsx"}};
const std::map<std::string, TKodierung> kEncodings{
    {"ansi", TKodierung::Ansi}, {"utf-8", TKodierung::Utf8}, {"utf-8-bom", TKodierung::Utf8Bom}};

// False when the text could not be written whole.
bool Print(std::FILE* stream, const std::string& text) {
  // The flush runs even after a short write and comes before ferror, because buffered text may
  // fail only when it is really written out.
  const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  return std::fflush(stream) == 0 && written && std::ferror(stream) == 0;
}

// Thrown by ReadOptions and caught in ReadCommandLine. The text may repeat an argument byte for
// byte; escaping and the program name are added where it is caught.
struct ArgumentError {
  std::string text;
};

// The options as they were given, before they become settings.
struct Options {
  bool help = false;
  bool version = false;
  // The defaults are spelled as a user would type them, since they go through the same maps as
  // given values but not through the check against the choices.
  std::string suffix = "csv";
  std::string lineEnd = "crlf";
  bool euro = false;
  bool split = false;
  std::string encoding = "ansi";
  bool quote = false;
  bool json = false;
  bool quiet = false;
  bool progress = false;
  bool noProgress = false;
  std::string target;  // empty: not given, as an empty value is refused
  std::vector<std::string> paths;
};

// An option is a switch or takes a value, which may be held to a list.
struct Option {
  std::string_view name;
  // Each entry sets exactly one of flag and value. ReadOptions takes an entry without a flag for
  // one with a value and writes through that pointer unchecked.
  bool Options::*flag = nullptr;
  std::string Options::*value = nullptr;
  std::string_view choices = {};  // ", " between them; empty: any value
};

constexpr Option kOptions[] = {
    {"-h", &Options::help},
    {"--help", &Options::help},
    {"--version", &Options::version},
    {"--suffix", nullptr, &Options::suffix, "csv, txt, xlsx"},
    {"--eol", nullptr, &Options::lineEnd, "crlf, lf, cr, lfcr, none"},
    {"--euro", &Options::euro},
    {"--split", &Options::split},
    {"--encoding", nullptr, &Options::encoding, "ansi, utf-8, utf-8-bom"},
    {"--quote", &Options::quote},
    {"--target", nullptr, &Options::target},
    {"--json", &Options::json},
    {"--quiet", &Options::quiet},
    {"--progress", &Options::progress},
    {"--no-progress", &Options::noProgress},
};

// Only the full name matches, so abbreviations and joined short options are unknown. The pointer
// refers to the static table and stays valid.
const Option* FindOption(std::string_view name) {
  for (const Option& option : kOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// Compares value with each whole piece between the separators, so part of a word does not match.
// For "lf" in "crlf, lf, cr", the first piece ends at 4 and differs, the search goes on at 6, and
// the piece from 6 to 8 matches.
bool IsOneOf(std::string_view value, std::string_view choices) {
  constexpr std::string_view kBetween = ", ";
  for (std::size_t start = 0;;) {
    const std::size_t end = choices.find(kBetween, start);
    // For the last piece end is npos, and substr cuts the oversized count to what is left, so that
    // piece is compared before the loop gives up.
    if (choices.substr(start, end - start) == value) return true;
    if (end == std::string_view::npos) return false;
    start = end + kBetween.size();
  }
}

std::string Choices(std::string_view value, std::string_view option, std::string_view choices) {
  return "Wert \"" + std::string(value) + "\" f\u00fcr " + std::string(option) +
         " ist ung\u00fcltig; erlaubt: " + std::string(choices);
}

// Reads the arguments as given; the first error found is thrown.
Options ReadOptions(const std::vector<std::string>& arguments) {
  Options options;
  bool onlyPaths = false;
  // Starts at 1 because the first element is the program's own name.
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // An empty argument is kept as a path and so satisfies the check for at least one PFAD.
    if (onlyPaths || argument.empty() || argument[0] != '-') {
      options.paths.push_back(argument);
      continue;
    }
    // Only the first "--" is dropped; everything after it is a path, including "-", a further "--"
    // and names that begin with a dash.
    if (argument == "--") {
      onlyPaths = true;
      continue;
    }
    if (argument == "-") {
      throw ArgumentError{
          "- (die Standardeingabe) kann nicht umgewandelt werden; bitte eine Datei nennen"};
    }
    // Splits at the first "=" only: "--target=a=b" gives the name "--target" and the value "a=b".
    // Without "=", substr gets npos and name is the whole argument.
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const Option* option = FindOption(name);
    if (option == nullptr) throw ArgumentError{"unbekannte Option " + name};
    if (option->flag != nullptr) {
      if (equals != std::string::npos) throw ArgumentError{"Option " + name + " nimmt keinen Wert"};
      options.*option->flag = true;
      continue;
    }
    // An empty value is an error, never a reason to take the next argument.
    std::string given;
    if (equals != std::string::npos) {
      given = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      // The next argument is taken even if it begins with a dash, and the increment keeps the loop
      // from reading it again. With no argument left, given stays empty and is refused below.
      given = arguments[++i];
    }
    if (given.empty()) throw ArgumentError{"Option " + name + " braucht einen Wert"};
    if (!option->choices.empty() && !IsOneOf(given, option->choices)) {
      throw ArgumentError{Choices(given, name, option->choices)};
    }
    // An option given twice keeps its last value, though each one had to pass the checks.
    options.*option->value = std::move(given);
  }
  // Help and version need no path and ignore conflicting switches, but an error met in the loop
  // above still wins over them.
  if (options.help || options.version) return options;
  if (options.json && options.quiet) {
    throw ArgumentError{"--json und --quiet schlie\u00dfen einander aus"};
  }
  if (options.progress && options.noProgress) {
    throw ArgumentError{"--progress und --no-progress schlie\u00dfen einander aus"};
  }
  if (options.paths.empty()) throw ArgumentError{"mindestens ein PFAD ist anzugeben"};
  return options;
}

// Expects options that ReadOptions accepted: at() throws std::out_of_range for an unknown word,
// which ReadCommandLine does not catch.
RunRequest RequestOf(Options options) {
  RunRequest request;
  request.format.DateiSuffix = kSuffixes.at(options.suffix);
  request.format.sOutZeilenEnde = kLineEnds.at(options.lineEnd);
  request.format.Cent2Euro = options.euro;
  request.format.SplittHWG = options.split;
  request.format.Kodierung = kEncodings.at(options.encoding);
  request.format.FelderQuoten = options.quote;
  request.zielVerzeichnis = AbsolutePath(options.target);
  request.paths = std::move(options.paths);
  for (std::string& path : request.paths) path = AbsolutePath(path);
  // ReadOptions refuses --json together with --quiet, so the order of these tests decides nothing;
  // the same holds for the two progress switches below.
  request.logStyle = options.json    ? LogStyle::Json
                     : options.quiet ? LogStyle::Quiet
                                     : LogStyle::Text;
  request.progress = options.progress     ? ProgressDisplay::Always
                     : options.noProgress ? ProgressDisplay::Never
                                          : ProgressDisplay::WhenWatched;
  return request;
}

}  // namespace

// Choices, defaults and exit numbers are written out by hand here, so a change to kOptions,
// Options or the exit constants does not reach this text by itself.
std::string HelpText() {
  return "Aufruf: kalvoran-run [OPTIONEN] [--] PFAD...\n"
         "\n"
         "Wandelt Preisdateien der Formate PD 2009 und PD 2012 in Semikolon-getrennte\n"
         "Dateien um, wie es ein Ablegen der Dateien auf dem Kalvoran-Fenster tut, und\n"
         "schreibt das Protokoll auf die Standardausgabe, eine Zeile je Eintrag,\n"
         "Steuerzeichen maskiert.\n"
         "\n"
         "Optionen:\n"
         "  -h, --help           diese Hilfe zeigen und beenden\n"
         "  --version            die Version zeigen und beenden\n"
         "  --suffix csv|txt|xlsx\n"
         "                       Endung der Zieldateien (Vorgabe: csv); xlsx: je eine\n"
         "                       Excel-Arbeitsmappe, jedes Feld als Text\n"
         "  --eol crlf|lf|cr|lfcr|none\n"
         "                       Zeilenende jeder Ausgabezeile (Vorgabe: crlf;\n"
         "                       none: kein Lauf)\n"
         "  --euro               Betr\u00e4ge von PD 2009 von Cent in Euro umrechnen\n"
         "  --split              eine Zieldatei je Hauptwarengruppe (HWG)\n"
         "  --encoding ansi|utf-8|utf-8-bom\n"
         "                       Zeichenkodierung der Zieldateien (Vorgabe: ansi, also\n"
         "                       Windows-1252 wie die Preisdatei; utf-8-bom schreibt\n"
         "                       zuerst die Bytes EF BB BF, die Excel braucht)\n"
         "  --quote              Felder, die ; oder \" oder CR oder LF enthalten, in\n"
         "                       Anf\u00fchrungszeichen setzen, jedes \" darin verdoppelt\n"
         "                       (RFC 4180; Vorgabe: Felder unver\u00e4ndert)\n"
         "  --target ORDNER      Ordner der Zieldateien, angelegt, wenn er fehlt\n"
         "                       (Vorgabe: der Ordner der ersten Datei)\n"
         "  --json               das Protokoll als JSON Lines: ein Objekt je Zeile, am\n"
         "                       Ende eines mit \"event\": \"summary\"\n"
         "  --quiet              nur Zeilen, die etwas Nicht- oder Teilumgewandeltes\n"
         "                       oder einen Fehler melden\n"
         "  --progress           eine Statuszeile auf der Standardfehlerausgabe: Datei,\n"
         "                       Prozent, MB/s, Restzeit (Vorgabe: nur im Terminal und\n"
         "                       ohne --json und --quiet)\n"
         "  --no-progress        keine Statuszeile\n"
         "  PFAD...              die umzuwandelnden Preisdateien, in dieser Reihenfolge\n"
         "\n"
         "Exit-Status:\n"
         "  0  jeder PFAD wurde ganz umgewandelt\n"
         "  3  der Lauf endete mit \"Job done!\", aber mindestens ein PFAD wurde nicht\n"
         "     oder nur zum Teil umgewandelt\n"
         "  1  der Lauf endete mit einem Fehler (\"Wir haben ein Problem: \u2026\": ein Ziel\n"
         "     oder eine Eingabe lie\u00df sich nicht schreiben, lesen oder \u00f6ffnen), oder\n"
         "     das Protokoll lie\u00df sich nicht schreiben\n"
         "  2  ung\u00fcltige Argumente\n"
         "  130, 143  der Lauf wurde mit Strg+C (SIGINT) bzw. SIGTERM oder Strg+Untbr\n"
         "     nach dem laufenden Datensatz angehalten; die Datei, die gerade an der\n"
         "     Reihe war, bekommt kein Ziel, ein bisheriges bleibt\n";
}

CommandLine ReadCommandLine(const std::vector<std::string>& arguments) {
  Options options;
  try {
    options = ReadOptions(arguments);
  } catch (const ArgumentError& error) {
    // Only the error text is escaped, as it may contain a line end from an argument; the line
    // breaks added around it stay real.
    return {std::nullopt,
            EXIT_BAD_ARGUMENTS,
            {},
            std::string(kProgram) + ": " + EscapeControlCharacters(error.text) +
                "\nMehr dazu: " + std::string(kProgram) + " --help\n"};
  }
  if (options.help) return {std::nullopt, EXIT_ANSWERED, HelpText(), {}};
  if (options.version) {
    return {std::nullopt, EXIT_ANSWERED, std::string(kProgram) + " " + KALVORAN_VERSION + "\n", {}};
  }
  // The status is only a filler here: ParseCommandLine does not read it when there is a run.
  return {RequestOf(std::move(options)), EXIT_ALL_WHOLE, {}, {}};
}

// Returns nothing when the run should start, and only then changes request; otherwise returns the
// status to exit with.
std::optional<int> ParseCommandLine(const std::vector<std::string>& arguments,
                                    RunRequest& request) {
  CommandLine line = ReadCommandLine(arguments);
  if (line.run) {
    request = std::move(*line.run);
    return std::nullopt;
  }
  if (!line.error.empty()) {
    Print(stderr, line.error);
    return line.exitStatus;
  }
  // Help or version that could not be written whole counts as a failure, whereas bad arguments
  // keep their status even if the message above is lost.
  return Print(stdout, line.output) ? line.exitStatus : EXIT_FAILED;
}

}  // namespace kalvoran
