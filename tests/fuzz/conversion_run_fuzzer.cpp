// A whole run over an arbitrary price file in a temporary folder, with every
// combination of the settings.
//
// Properties checked:
//   settings     no line end checked: the one line, no files, the window untouched
//   run          an input that exists never escapes as a failure; the run ends with
//                "Job done!", the drop area enabled and the busy indicator hidden
//   probe        a rejected file leaves no target file
//   separators   every data line of a complete record holds the layout's ";" count
//                plus the ";" inside the record's copied fields
//   no shift     data line n of a target file is record n of that file's records, read
//                at its own offset; a record with anything but CR and LF where its line
//                end belongs ends the file with the rejection line, so nothing after it
//                is converted, unless it is the last whole record and only CR, LF and
//                0x1A follow its data
//   counts       the data lines of each target file equal the lines the log counted
//                for it, and every target file is one the records called for
//   tail         a tail of at least the width with only CR, LF and 0x1A after it is a
//                record; any other tail is logged unless it holds only CR, LF and 0x1A
//
// With the high bit of the first byte set, the next three bytes choose a
// failing file operation, which of its calls fails, and whether every call
// after it fails too; the run is then repeated against the fault-injecting
// file system, and checked:
//   fault        the run reports the first harmful fault with its own line (or leaves
//                the drop handler with it before the record loop) and logs nothing
//                after it; a harmless fault changes nothing
//   handles      every handle is closed exactly once; the window is unlocked
//   kept         every target file is the start of its fault-free content
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion_run.h"
#include "cp1252_text.h"
#include "fault_injecting_file_system.h"
#include "layout_facts.h"
#include "platform/path_rules.h"
#include "price_file_probe.h"
#include "record_formatter.h"
#include "recording_host.h"

namespace {

using namespace kalvoran;
using namespace kalvoran::fuzzing;
namespace fs = std::filesystem;

#define REQUIRE(condition) Require(condition, #condition, __LINE__)

void Require(bool holds, const char* property, int line) {
  if (holds) return;
  std::fprintf(stderr, "property failed: %s (line %d)\n", property, line);
  std::abort();
}

struct Folders {
  fs::path inputs;
  fs::path targets;
};

fs::path& RootFolder() {
  static fs::path root;
  return root;
}

void RemoveFolders() {
  std::error_code ignored;
  fs::remove_all(RootFolder(), ignored);
}

// One folder for the whole fuzzing session, emptied before every input.
const Folders& TheFolders() {
  static const Folders folders = [] {
    std::string pattern = (fs::temp_directory_path() / "kalvoran-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    RootFolder() = pattern;
    std::atexit(RemoveFolders);
    fs::create_directory(RootFolder() / "in");
    fs::create_directory(RootFolder() / "out");
    return Folders{RootFolder() / "in", RootFolder() / "out"};
  }();
  return folders;
}

std::string ReadWhole(const fs::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) std::abort();
  std::string content;
  char chunk[65536];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
    content.append(chunk, got);
  }
  std::fclose(file);
  return content;
}

void WriteWhole(const fs::path& path, std::string_view bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
    std::abort();
  }
  std::fclose(file);
}

std::string_view OutputLineEnd(const testing::RecordingHost& host) {
  return host.format.sOutZeilenEnde;
}

bool OnlyOf(std::string_view bytes, std::string_view allowed) {
  return bytes.find_first_not_of(allowed) == std::string_view::npos;
}

// The records the run must convert, in order: those at whole multiples of
// the record length with only CR and LF where the line end belongs,
// stopping at the first with anything else there unless only line-end and
// end-of-file bytes follow its data, and then a tail of at least the width
// followed by such bytes only.
struct ExpectedRecords {
  std::vector<std::string_view> records;
  bool rejected = false;
  bool tailReported = false;
};

ExpectedRecords RecordsToConvert(std::string_view input, const ProbeResult& probe) {
  constexpr std::string_view kLineEndBytes = "\r\n";
  constexpr std::string_view kFileEndBytes = "\r\n\x1A";
  ExpectedRecords expected;
  const auto width = static_cast<std::size_t>(probe.DateiFormatLaenge);
  const std::size_t length = width + probe.sZeilenEnde.size();
  std::size_t offset = 0;
  for (; offset + length <= input.size(); offset += length) {
    const std::string_view record = input.substr(offset, length);
    const bool lastWhole = offset + 2 * length > input.size();
    if (!OnlyOf(record.substr(width), kLineEndBytes) &&
        !(lastWhole && OnlyOf(input.substr(offset + width), kFileEndBytes))) {
      expected.rejected = true;
      return expected;
    }
    expected.records.push_back(record);
  }
  const std::string_view tail = input.substr(offset);
  if (tail.size() >= width && OnlyOf(tail.substr(width), kFileEndBytes)) {
    expected.records.push_back(tail.substr(0, width));
  } else if (!OnlyOf(tail, kFileEndBytes)) {
    expected.tailReported = true;
  }
  return expected;
}

std::string TargetName(const testing::RecordingHost& host, std::string_view groupCode) {
  std::string name = "PREISE.DAT";
  if (host.format.SplittHWG) {
    std::string piece = testing::Cp1252ToUtf8(groupCode);
    MakeFileNameSafe(piece, PathStyle::Windows);  // on every system
    name += "_" + piece;
  }
  return name + std::string(host.format.DateiSuffix);
}

// Lines counted per target file name in "%d Zeilen in Datei %s geschrieben.";
// a group code may hold any byte, so the line is cut by hand.
std::map<std::string, long> CountedLines(const std::vector<std::string>& log) {
  constexpr std::string_view kMiddle = " Zeilen in Datei ";
  constexpr std::string_view kEnd = " geschrieben.";
  std::map<std::string, long> counted;
  for (const std::string_view line : log) {
    const std::size_t middle = line.find(kMiddle);
    if (middle == std::string_view::npos || middle == 0 || !line.ends_with(kEnd)) continue;
    const std::string_view digits = line.substr(0, middle);
    if (digits.find_first_not_of("0123456789") != std::string_view::npos) continue;
    const std::string_view path = line.substr(0, line.size() - kEnd.size());
    counted[std::string(path.substr(path.rfind('/') + 1))] += std::stol(std::string(digits));
  }
  return counted;
}

bool Logged(const std::vector<std::string>& log, std::string_view part) {
  return std::any_of(log.begin(), log.end(),
                     [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

void CheckTargets(const testing::RecordingHost& host, std::string_view input,
                  const ProbeResult& probe, const Folders& folders) {
  const ExpectedRecords expected = RecordsToConvert(input, probe);
  REQUIRE(expected.rejected == Logged(host.log, "endet nicht mit dem erkannten Zeilenende!"));
  REQUIRE(expected.tailReported == Logged(host.log, " kein vollst\u00e4ndiger Datensatz."));

  const std::int32_t width = probe.DateiFormatLaenge;
  const bool Cent2Euro = host.format.Cent2Euro;
  std::map<std::string, std::vector<std::string_view>> recordsOfTarget;
  for (const std::string_view record : expected.records) {
    const std::string_view groupCode = record.substr(GroupCodeOffset(width), 2);
    recordsOfTarget[TargetName(host, groupCode)].push_back(record);
  }

  const std::string_view lineEnd = OutputLineEnd(host);
  const std::size_t lineLength = CompleteLineLength(width, Cent2Euro);
  const std::map<std::string, long> counted = CountedLines(host.log);
  std::size_t targets = 0;
  for (const auto& entry : fs::directory_iterator(folders.targets)) {
    ++targets;
    const std::string name = entry.path().filename().string();
    REQUIRE(recordsOfTarget.contains(name));
    const std::vector<std::string_view>& records = recordsOfTarget[name];
    const std::string content = ReadWhole(entry.path());
    std::string_view rest = content;
    REQUIRE(rest.starts_with(probe.FormatString()));
    rest.remove_prefix(probe.FormatString().size());
    REQUIRE(rest.starts_with(lineEnd));
    rest.remove_prefix(lineEnd.size());
    std::string hwg;
    std::string formatted;
    for (const std::string_view record : records) {
      REQUIRE(rest.size() >= lineLength + lineEnd.size());
      const std::string_view line = rest.substr(0, lineLength);
      REQUIRE(static_cast<std::size_t>(std::count(line.begin(), line.end(), ';')) ==
              LayoutSeparators(width) + SeparatorsInCopiedFields(record, width));
      FormatDataline(Cent2Euro, width, record, hwg, formatted);
      REQUIRE(line == formatted);
      REQUIRE(rest.substr(lineLength, lineEnd.size()) == lineEnd);
      rest.remove_prefix(lineLength + lineEnd.size());
    }
    REQUIRE(rest.empty());
    REQUIRE(counted.contains(name) && counted.at(name) == static_cast<long>(records.size()));
  }
  REQUIRE(targets == recordsOfTarget.size());
}

using testing::FaultInjectingFileSystem;
using testing::FileOperation;

struct FaultChoice {
  FileOperation operation;
  std::int64_t failAt;  // the n-th call of the operation, from 1
  bool persistent;
};

FaultChoice FaultFromBytes(const std::uint8_t* bytes) {
  constexpr FileOperation kOperations[] = {
      FileOperation::IsDirectory,  FileOperation::OpenForReading, FileOperation::Stamp,
      FileOperation::Read,         FileOperation::Write,          FileOperation::Close,
      FileOperation::CreateStaged, FileOperation::Park,           FileOperation::ReopenStaged,
      FileOperation::PutInPlace};
  return {kOperations[bytes[0] % std::size(kOperations)], 1 + bytes[1], (bytes[2] & 1) != 0};
}

struct Outcome {
  std::vector<std::string> log;
  std::optional<std::string> problem;          // the line of the failure that ended the run
  std::map<std::string, std::string> targets;  // file name -> content
};

std::map<std::string, std::string> TargetContents(const Folders& folders) {
  std::map<std::string, std::string> targets;
  for (const auto& entry : fs::directory_iterator(folders.targets)) {
    targets[entry.path().filename().string()] = ReadWhole(entry.path());
  }
  return targets;
}

bool IsPrefix(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
  return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

void CheckReported(const Outcome& outcome, const Outcome& reference,
                   const FaultInjectingFileSystem::Fault& fault) {
  const std::vector<std::string>& log = outcome.log;
  REQUIRE(!log.empty() && std::find(log.begin(), log.end(), "Job done!") == log.end());
  REQUIRE(outcome.problem.has_value());
  const std::string& problem = *outcome.problem;
  REQUIRE(IsPrefix({log.begin(), log.end() - 1}, reference.log));
  switch (fault.operation) {
    case FileOperation::OpenForReading:
    case FileOperation::Stamp:
      REQUIRE(log.size() >= 2 && log[log.size() - 2].ends_with("\" wird bearbeitet"));
      REQUIRE(problem.find(" kann nicht ge\u00f6ffnet werden. ") != std::string::npos);
      break;
    case FileOperation::CreateStaged:
    case FileOperation::Park:
    case FileOperation::ReopenStaged:
    case FileOperation::PutInPlace:
      REQUIRE(problem.starts_with("Wir haben ein Problem: Datei \"") &&
              problem.find("\" kann nicht erstellt werden. " + std::string(std::strerror(EIO)) +
                           ". Datei \"") != std::string::npos);
      break;
    case FileOperation::Read:
      REQUIRE(problem.starts_with("Wir haben ein Problem: Stream-Lesefehler: Datei \""));
      break;
    case FileOperation::Write:
      REQUIRE(problem.starts_with("Wir haben ein Problem: Stream-Schreibfehler: Datei \""));
      break;
    default:
      REQUIRE(!"this operation cannot fail so");
  }
}

// The same drop once more, with one file operation failing.
void CheckFaultRun(const FaultChoice& choice, const testing::RecordingHost& cleanHost,
                   const std::vector<std::string>& files, const Folders& folders) {
  Outcome reference{cleanHost.log, std::nullopt, TargetContents(folders)};
  for (const auto& entry : fs::directory_iterator(folders.targets)) fs::remove(entry);

  testing::RecordingHost host;
  host.format = cleanHost.format;
  host.zielVerzeichnis = folders.targets.string() + "/";
  FaultInjectingFileSystem fileSystem(choice.operation, choice.failAt, choice.persistent);
  Outcome outcome;
  RunOn(host, files, fileSystem);
  outcome.log = host.log;
  REQUIRE(testing::TakeProblem(outcome.log, files, outcome.problem));
  outcome.targets = TargetContents(folders);

  REQUIRE(fileSystem.OpenHandles() == 0 && fileSystem.Misuses().empty());
  REQUIRE(host.watchStarts == 1 && host.progress == nullptr);
  // A target is put in place whole or not at all, and nothing staged stays.
  for (const auto& [name, content] : outcome.targets) {
    REQUIRE(reference.targets.contains(name) && reference.targets.at(name) == content);
  }
  if (const auto fault = fileSystem.ReportedFault(outcome.problem)) {
    CheckReported(outcome, reference, *fault);
  } else {
    REQUIRE(!outcome.problem && outcome.log == reference.log &&
            outcome.targets == reference.targets);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const Folders& folders = TheFolders();
  for (const auto& entry : fs::directory_iterator(folders.targets)) fs::remove(entry);

  // The first byte holds the check marks, several line ends or none included,
  // and whether three bytes choosing a fault follow.
  testing::RecordingHost host;
  const std::uint8_t marks = data[0];
  std::optional<FaultChoice> fault;
  std::size_t contentStart = 1;
  if ((marks & 0x80) != 0) {
    if (size < 4) return 0;
    fault = FaultFromBytes(data + 1);
    contentStart = 4;
  }
  // The first of the line-end bits that is set chooses, none chooses none.
  host.SetSuffix((marks & 0x01) != 0 ? ".csv" : ".txt");
  host.format.sOutZeilenEnde = (marks & 0x02) != 0   ? CRLF
                               : (marks & 0x04) != 0 ? LF
                               : (marks & 0x08) != 0 ? CR
                               : (marks & 0x10) != 0 ? LFCR
                                                     : std::string_view();
  host.format.Cent2Euro = (marks & 0x20) != 0;
  host.format.SplittHWG = (marks & 0x40) != 0;
  host.zielVerzeichnis = folders.targets.string() + "/";
  const std::string_view input(reinterpret_cast<const char*>(data + contentStart),
                               size - contentStart);
  const fs::path path = folders.inputs / "PREISE.DAT";
  WriteWhole(path, input);
  const std::vector<std::string> files{path.string()};

  try {
    RunOn(host, files);
  } catch (...) {
    REQUIRE(!"an input that exists must not end the run with a failure");
  }

  const bool emptyTargets = fs::is_empty(folders.targets);
  if (OutputLineEnd(host).empty()) {
    REQUIRE(host.log.size() == 1 && host.log[0] == "Zeilenende muss CR, LF, LF/CR oder CR/LF sein");
    REQUIRE(host.watchStarts == 0 && emptyTargets);
    return 0;
  }
  REQUIRE(!host.log.empty() && host.log.back() == "Job done!");
  REQUIRE(host.watchStarts == 1 && host.progress == nullptr);
  const ProbeResult probe = ProbePriceFile(input.substr(0, PROBE_LENGTH));
  if (!probe.Accepted()) {
    REQUIRE(emptyTargets);
  } else {
    CheckTargets(host, input, probe, folders);
  }
  if (fault) CheckFaultRun(*fault, host, files, folders);
  return 0;
}
