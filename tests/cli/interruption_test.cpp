// kalvoran-run stopped from outside: by Ctrl+C or SIGTERM it stops between
// two records and says so; killed at any moment it leaves every target
// with its old content or the whole new one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "price_records.h"
#include "temp_dir.h"
#include "workbook_reader.h"

namespace kalvoran {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;

// A started kalvoran-run whose standard output the test reads, or not.
class Driver final {
 public:
  // descriptors: the child's limit on open files, 0 for the test's own.
  Driver(const std::vector<std::string>& arguments, bool readOutput, rlim_t descriptors = 0) {
    int ends[2] = {-1, -1};
    if (readOutput && ::pipe(ends) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      const int devNull = ::open("/dev/null", O_RDWR);
      ::dup2(readOutput ? ends[1] : devNull, STDOUT_FILENO);
      ::dup2(devNull, STDERR_FILENO);
      const struct rlimit limit { descriptors, descriptors };
      if (descriptors > 0 && ::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(126);
      testing::BecomeProgram(KALVORAN_RUN_PATH, arguments);
    }
    if (readOutput) {
      ::close(ends[1]);
      out_ = ends[0];
    }
  }
  ~Driver() {
    if (out_ >= 0) ::close(out_);
    if (pid_ > 0 && !waited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  // Reads until the text has come; false when the output ended first.
  bool ReadUntil(const std::string& text) {
    while (output_.find(text) == std::string::npos) {
      if (!ReadSome()) return false;
    }
    return true;
  }
  void ReadToEnd() {
    while (ReadSome()) {
    }
  }
  void Signal(int signal) { ::kill(pid_, signal); }
  // The raw wait status.
  int Wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    waited_ = true;
    return status;
  }
  // The raw wait status, or nothing while the program still runs after
  // the time given.
  std::optional<int> WaitFor(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    do {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        waited_ = true;
        return status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
  }
  const std::string& Output() const { return output_; }

 private:
  bool ReadSome() {
    char chunk[65536];
    const ssize_t got = ::read(out_, chunk, sizeof chunk);
    if (got <= 0) return false;
    output_.append(chunk, static_cast<std::size_t>(got));
    return true;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  bool waited_ = false;
  std::string output_;
};

std::vector<std::string> StagedFiles(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(".kalvoran-")) {
      names.push_back(entry.path().string());
    }
  }
  return names;
}

std::string Utf8Folder(const testing::TempDir& dir) { return dir.Path().string() + "/"; }

std::string LastLine(const std::string& text) {
  const std::size_t end = text.size() - (text.ends_with("\n") ? 1 : 0);
  return text.substr(text.rfind('\n', end - 1) + 1, end - text.rfind('\n', end - 1) - 1);
}

struct StopCase {
  const char* what;
  int signal;
  bool json;
  int exitStatus;  // 0: the program ends by the signal itself, its log written first
};

// SIGQUIT ends the program with a core dump, which nobody here wants.
bool NoCoreDumps() {
  const struct rlimit noCore { 0, 0 };
  return ::setrlimit(RLIMIT_CORE, &noCore) == 0;
}

// 20,000 records whose group changes at every record, in the folder.
std::string WriteChangingGroups(const testing::TempDir& dir) {
  std::vector<std::string> records;
  for (int i = 0; i < 20000; ++i) {
    records.push_back(testing::PriceRecord(295, i, i % 2 == 0 ? "07" : "12"));
  }
  const std::string input = dir / "PREISE.DAT";
  testing::WriteFile(input, testing::JoinRecords(records, "\r\n"));
  return input;
}

// In split mode with the group changing at every record the log has two
// lines a record, so the driver soon waits for the test to read on: the
// signal surely comes in the middle of the file.
TEST(Interruption, StopSignalEndsTheRunBetweenRecordsAndKeepsTheOldTargets) {
  ASSERT_TRUE(NoCoreDumps());
  const testing::TempDir dir;
  const std::string input = WriteChangingGroups(dir);
  for (const StopCase& c :
       {StopCase{"Ctrl+C", SIGINT, false, 130}, StopCase{"SIGTERM, JSON", SIGTERM, true, 143},
        StopCase{"SIGHUP, a closed terminal", SIGHUP, false, 129},
        StopCase{"SIGHUP, JSON", SIGHUP, true, 129}, StopCase{"SIGQUIT", SIGQUIT, false, 0}}) {
    SCOPED_TRACE(c.what);
    for (const char* group : {"_07.csv", "_12.csv"}) testing::WriteFile(input + group, "old");
    std::vector<std::string> arguments{"--split", input};
    if (c.json) arguments.insert(arguments.begin(), "--json");
    Driver driver(arguments, true);

    ASSERT_TRUE(driver.ReadUntil("PREISE.DAT_12.csv"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    driver.Signal(c.signal);
    driver.ReadToEnd();
    const int status = driver.Wait();

    if (c.exitStatus == 0) {
      ASSERT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(WTERMSIG(status), c.signal);
    } else {
      ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
      EXPECT_EQ(WEXITSTATUS(status), c.exitStatus);
    }
    EXPECT_EQ(ReadFile(input + "_07.csv"), "old");
    EXPECT_EQ(ReadFile(input + "_12.csv"), "old");
    EXPECT_TRUE(StagedFiles(dir.Path()).empty());
    const std::string stopped =
        "Lauf abgebrochen: Datei \"" + input +
        "\" wurde nicht konvertiert; an ihren Zieldateien wurde nichts ge\u00e4ndert.";
    if (!c.json) {
      EXPECT_EQ(LastLine(driver.Output()), stopped);
      continue;
    }
    const nlohmann::json summary = nlohmann::json::parse(LastLine(driver.Output()));
    EXPECT_EQ(summary.at("run"), "stopped");
    EXPECT_EQ(summary.at("exit_status"), c.exitStatus);
    EXPECT_EQ(summary.at("counts").at("stopped"), 1);
    EXPECT_EQ(summary.at("paths").at(0).at("outcome"), "stopped");
    EXPECT_EQ(summary.at("paths").at(0).at("records"), 0);
    EXPECT_NE(driver.Output().find("\"event\":\"stopped\""), std::string::npos);
  }
}

struct SecondRequestCase {
  const char* what;
  int first;
  int second;
};

// A second request ends the program at once, also while the log waits for
// a reader that stopped reading and the run cannot come to its next record.
// The program ends as the first request's signal ends it, so the status
// stays the one the first asked for; the old targets stay as they were.
TEST(Interruption, SecondStopRequestEndsTheProgramAtOnceWithTheFirstStatus) {
  ASSERT_TRUE(NoCoreDumps());
  const testing::TempDir dir;
  const std::string input = WriteChangingGroups(dir);
  for (const SecondRequestCase& c :
       {SecondRequestCase{"Ctrl+C twice", SIGINT, SIGINT},
        SecondRequestCase{"Ctrl+C, then SIGTERM", SIGINT, SIGTERM},
        SecondRequestCase{"SIGTERM, then Ctrl+C", SIGTERM, SIGINT},
        SecondRequestCase{"SIGHUP, then SIGTERM", SIGHUP, SIGTERM},
        SecondRequestCase{"SIGTERM, then SIGQUIT", SIGTERM, SIGQUIT}}) {
    SCOPED_TRACE(c.what);
    for (const char* group : {"_07.csv", "_12.csv"}) testing::WriteFile(input + group, "old");
    Driver driver({"--split", input}, true);

    ASSERT_TRUE(driver.ReadUntil("PREISE.DAT_12.csv"));
    // Unread, the pipe fills and the driver waits in a write.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    driver.Signal(c.first);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_FALSE(driver.WaitFor(std::chrono::milliseconds(0))) << "ended by the first request";
    driver.Signal(c.second);
    const std::optional<int> status = driver.WaitFor(std::chrono::seconds(1));

    ASSERT_TRUE(status) << "still running after the second request";
    ASSERT_TRUE(WIFSIGNALED(*status)) << "exit status " << WEXITSTATUS(*status);
    EXPECT_EQ(WTERMSIG(*status), c.first);
    EXPECT_EQ(ReadFile(input + "_07.csv"), "old");
    EXPECT_EQ(ReadFile(input + "_12.csv"), "old");
    EXPECT_TRUE(StagedFiles(dir.Path()).empty());
  }
}

// What a kill may leave of a target: a workbook is compared by its parts,
// without the one that holds the time it was made.
std::string Comparable(std::string content) {
  if (!content.starts_with("PK")) return content;
  std::string parts;
  const testing::ZipParts workbook(std::move(content));
  for (const std::string& name : workbook.Names()) {
    if (name != "docProps/core.xml") parts += name + "\n" + workbook.Part(name) + "\n";
  }
  return parts;
}

struct KillCase {
  const char* suffix;
  std::vector<std::string> options;
  int records;  // enough for a run of about a second
};

// SIGKILL at random moments of a conversion over an existing target, from
// its start to past its end: the name holds the old list or the whole new
// one. Only a kill between the naming of the finished file and its rename,
// a few system calls long, may leave it under its hidden name. A workbook's
// scratch file and the library's temporary files have no name the kill
// could leave behind.
TEST(Interruption, KilledAtAnyMomentLeavesTheOldTargetOrTheWholeNewOne) {
  for (const KillCase& c :
       {KillCase{".csv", {}, 60000}, KillCase{".xlsx", {"--suffix", "xlsx"}, 20000}}) {
    SCOPED_TRACE(c.suffix);
    const testing::TempDir dir;
    const std::string input = dir / "PREISE.DAT";
    testing::WriteFile(input, testing::PriceFile(295, c.records, "\r\n"));
    const std::string target = input + c.suffix;
    const fs::path temporary = dir.Path() / "tmp";
    fs::create_directory(temporary);
    ::setenv("TMPDIR", temporary.c_str(), 1);
    std::vector<std::string> arguments = c.options;
    arguments.push_back(input);
    const auto start = std::chrono::steady_clock::now();
    {
      Driver clean(arguments, false);
      ASSERT_EQ(clean.Wait(), 0);
    }
    const auto took = std::chrono::steady_clock::now() - start;
    const std::string whole = Comparable(ReadFile(target));
    ASSERT_GT(whole.size(), static_cast<std::size_t>(c.records) * 100);

    std::mt19937 random(20261216);
    std::uniform_int_distribution<long> delay(
        0, std::chrono::duration_cast<std::chrono::microseconds>(took * 3 / 2).count());
    int keptOld = 0;
    int replaced = 0;
    int libraryLeftovers = 0;
    for (int round = 0; round < 25; ++round) {
      testing::WriteFile(target, "old");
      Driver driver(arguments, false);
      std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
      driver.Signal(SIGKILL);
      driver.Wait();

      const std::string content = Comparable(ReadFile(target));
      ASSERT_TRUE(content == "old" || content == whole)
          << "round " << round << ": " << content.size() << " bytes";
      (content == "old" ? keptOld : replaced)++;
      for (const std::string& staged : StagedFiles(dir.Path())) {
        EXPECT_EQ(Comparable(ReadFile(staged)), whole) << "a part left under a hidden name";
        fs::remove(staged);
      }
      // The library names a sheet file for an instant before it removes the
      // name: a kill just then leaves that file among the temporary files,
      // never where the user looks. A scratch file of ours is never left.
      for (const auto& entry : fs::directory_iterator(temporary)) {
        EXPECT_FALSE(entry.path().filename().string().starts_with("kalvoran-")) << entry.path();
        ++libraryLeftovers;
      }
      for (const auto& entry : fs::directory_iterator(temporary)) fs::remove(entry.path());
    }
    ::unsetenv("TMPDIR");
    std::printf("%s: killed runs: %d kept the old target, %d had put the new one in place\n",
                c.suffix, keptOld, replaced);
    EXPECT_GT(keptOld, 0);
    // A rare instant, not a habit.
    EXPECT_LE(libraryLeftovers, 2);
  }
}

// A file size limit of the process (ulimit -f) fails the file that reaches
// it as any file that is too large: the old target stays, the log says why,
// and no signal ends the program.
TEST(Interruption, FileSizeLimitFailsTheTargetAndKeepsTheOldOne) {
  const testing::TempDir dir;
  const std::string input = dir / "PREISE.DAT";
  testing::WriteFile(input, testing::PriceFile(295, 20000, "\r\n"));
  const std::string target = input + ".csv";
  for (const bool split : {false, true}) {
    SCOPED_TRACE(split ? "split" : "one target file");
    const std::string oldTarget = split ? input + "_07.csv" : target;
    testing::WriteFile(oldTarget, "old");
    std::vector<std::string> arguments{input};
    if (split) arguments.insert(arguments.begin(), "--split");
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const struct rlimit small { 1 << 20, before.rlim_max };
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    Driver driver(arguments, true);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);
    driver.ReadToEnd();
    const int status = driver.Wait();

    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(ReadFile(oldTarget), "old");
    EXPECT_TRUE(StagedFiles(dir.Path()).empty());
    const std::string& log = driver.Output();
    const std::size_t problem = log.find("Wir haben ein Problem: ");
    ASSERT_NE(problem, std::string::npos) << log;
    const std::string line = log.substr(problem, log.find('\n', problem) - problem);
    EXPECT_NE(line.find("\"" + oldTarget + "\""), std::string::npos) << line;
    EXPECT_NE(line.find("Die Datei ist zu gro\u00df."), std::string::npos) << line;
  }
}

// With few descriptors (80: 16 group files open) a split run over 20
// groups parks files under hidden names. Killed at random moments, every
// target holds its old list or the whole new one; what the kills left under
// hidden names goes at the next run, which says so.
TEST(Interruption, KilledSplitRunsLeaveHiddenFilesThatTheNextRunRemoves) {
  const testing::TempDir dir;
  std::vector<std::string> records;
  for (int i = 0; i < 20000; ++i) {
    const int group = i % 20;
    records.push_back(testing::PriceRecord(
        295, i,
        std::string{static_cast<char>('0' + group / 10), static_cast<char>('0' + group % 10)}));
  }
  const std::string input = dir / "PREISE.DAT";
  testing::WriteFile(input, testing::JoinRecords(records, "\r\n"));
  std::vector<std::string> targets;
  for (int group = 0; group < 20; ++group) {
    targets.push_back(input + "_" + std::to_string(group / 10) + std::to_string(group % 10) +
                      ".csv");
  }
  constexpr rlim_t kDescriptors = 80;
  const auto start = std::chrono::steady_clock::now();
  {
    Driver clean({"--split", input}, false, kDescriptors);
    ASSERT_EQ(clean.Wait(), 0);
  }
  const auto took = std::chrono::steady_clock::now() - start;
  std::vector<std::string> whole;
  for (const std::string& target : targets) whole.push_back(ReadFile(target));

  std::mt19937 random(20270103);
  std::uniform_int_distribution<long> delay(
      0, std::chrono::duration_cast<std::chrono::microseconds>(took).count());
  int leftBehind = 0;
  for (int round = 0; round < 10; ++round) {
    for (const std::string& target : targets) testing::WriteFile(target, "old");
    Driver driver({"--split", input}, false, kDescriptors);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    driver.Signal(SIGKILL);
    driver.Wait();
    for (std::size_t t = 0; t < targets.size(); ++t) {
      const std::string content = ReadFile(targets[t]);
      ASSERT_TRUE(content == "old" || content == whole[t])
          << "round " << round << ", " << targets[t];
    }
    leftBehind += static_cast<int>(StagedFiles(dir.Path()).size());
  }
  if (leftBehind == 0) GTEST_SKIP() << "no kill came while a file was parked";

  const std::size_t before = StagedFiles(dir.Path()).size();
  Driver next({"--split", input}, true, kDescriptors);
  next.ReadToEnd();
  ASSERT_TRUE(WIFEXITED(next.Wait()));
  EXPECT_NE(next.Output().find("Im Ordner \"" + Utf8Folder(dir) + "\" wurde"), std::string::npos)
      << next.Output();
  EXPECT_TRUE(StagedFiles(dir.Path()).empty());
  std::printf("killed split runs left %zu hidden files, removed by the next run\n", before);
}

}  // namespace
}  // namespace kalvoran
