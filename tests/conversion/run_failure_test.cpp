/*
 * Runs whole conversions in a temporary folder and makes them fail at a chosen point, to check
 * what the user is told and what is left on disk. A failure comes from a file system passed to
 * RunOn, from a file held open, from a folder that does not exist or from an exception thrown in
 * the host's onTick, which the run calls as it proceeds. Afterwards the tests compare the last log
 * lines, the RunOutcome and the target files. The host lives as long as the test, so a test that
 * loops over several runs has to clear the log before each one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "conversion_error.h"
#include "file_holder.h"
#include "filling_file_system.h"
#include "forwarding_file_system.h"
#include "platform/system_error_text.h"
#include "run_fixture.h"
#include "system_error_code.h"
#include "system_text.h"

namespace kalvoran {
namespace {

using testing::PriceFile;
using testing::ReadFile;

class RunFailure : public testing::RunFixture {
 protected:
  // Reads the last log line, so it needs a run that has logged something. A null progress means
  // the run took its progress display back although it failed.
  void ExpectRunEndedWithoutJobDone() {
    EXPECT_NE(host_.log.back(), "Job done!");
    EXPECT_GT(host_.watchStarts, 0);
    EXPECT_EQ(host_.progress, nullptr);
  }
};

// A file system that fails one kind of call on the files of one input with
// one error of the system, as a medium, a share or another program would.
class FailingFileSystem final : public testing::ForwardingFileSystem {
 public:
  // None lets every call through, for the cases that fail by a held or missing file instead.
  enum class Call { None, Write, Read, CreateStaged };
  FailingFileSystem(Call call, int code, std::string input)
      : call_(call), code_(code), input_(std::move(input)) {}

  SystemResult<NativeHandle> OpenForReading(const std::string& path) override {
    SystemResult<NativeHandle> file = native_.OpenForReading(path);
    // Remembers the handle because Read gets no path and could not tell this input from the other
    // files of the drop. A failed open stores the invalid handle.
    if (path == input_) reading_ = file ? *file : INVALID_NATIVE_HANDLE;
    return file;
  }
  SystemResult<std::size_t> Read(NativeHandle file, char* buffer, std::size_t count) override {
    // The probe's bytes come first; the records after them fail.
    if (call_ != Call::Read || file != reading_ || reads_++ == 0) {
      // The cap keeps the first read from taking in the whole input, which would leave no later
      // read to fail. At 297 bytes a record with its line end, 4096 bytes hold 13 whole records of
      // the 2000.
      return native_.Read(file, buffer, std::min<std::size_t>(count, 4096));
    }
    return SystemErrorOf(code_);
  }
  SystemResult<StagedFile> CreateStaged(const std::string& path) override {
    // Targets beside the input carry its full path as a prefix, as "B.DAT.csv" does, so this
    // matches them and not those of the other inputs. A target in another folder would not match.
    // The error is returned before anything is created.
    if (call_ == Call::CreateStaged && path.starts_with(input_)) return SystemErrorOf(code_);
    SystemResult<StagedFile> staged = native_.CreateStaged(path);
    if (path.starts_with(input_)) writing_ = staged ? staged->file : INVALID_NATIVE_HANDLE;
    return staged;
  }
  SystemResult<std::size_t> Write(NativeHandle file, const char* data, std::size_t count) override {
    // Fails the first write already, but only on the staged file of the chosen input; the target
    // of the file converted before it is written normally.
    if (call_ != Call::Write || file != writing_) return native_.Write(file, data, count);
    return SystemErrorOf(code_);
  }

 private:
  const Call call_;
  const int code_;
  const std::string input_;
  // Both handles stay invalid until the chosen input, or a target of it, has been opened through
  // this object.
  NativeHandle reading_ = INVALID_NATIVE_HANDLE;
  NativeHandle writing_ = INVALID_NATIVE_HANDLE;
  int reads_ = 0;
};

constexpr std::string_view kAgain = "; dann versuchen Sie es erneut.";

// Expected wherever the input could be opened and its conversion then failed. The held and the
// missing input fail earlier, and their lines go without this sentence.
std::string NothingChanged(const std::string& input) {
  return "Datei \"" + input +
         "\" wurde nicht konvertiert; an ihren Zieldateien wurde nichts "
         "ge\u00e4ndert.";
}

// Takes the bare file name, such as "B.DAT.csv", while the sentence before it in the log line
// names the full path.
std::string HeldAdvice(const std::string& name) {
  return "Datei \"" + name +
         "\" ist in einem anderen Programm ge\u00f6ffnet (zum Beispiel Excel). Schlie\u00dfen Sie "
         "sie dort und versuchen Sie es erneut.";
}

// Every cause a user meets, each in a drop of three files whose second one
// fails: the line names the file, the system's reason and the way out, the
// third file is named as not treated, and the first one stays converted.
TEST_F(RunFailure, EveryCauseNamesFileReasonAndWayOutAndTheFilesNotTreated) {
  using Call = FailingFileSystem::Call;
  const std::string done = AddFile("A.DAT", PriceFile(295, 1, CRLF));
  // 2000 records make 594,000 bytes, far more than the single read of at most 4096 bytes that
  // FailingFileSystem lets through.
  const std::string input = AddFile("B.DAT", PriceFile(295, 2000, CRLF));
  const std::string after = AddFile("C.DAT", PriceFile(295, 1, CRLF));
  const std::string target = input + ".csv";
  const std::string missing = Path("FEHLT.DAT");
  const std::string folder = Path("gibt-es-nicht");
  // With a target folder set, the target is named after the input's file name alone, without the
  // input's own folder.
  const std::string elsewhere = Completed(folder) + "B.DAT.csv";
  // Ends with a blank so that the next sentence can be appended directly. The verb tells writing
  // from reading, and the path is the target for the one and the input for the other.
  const auto streamError = [](std::string_view word, std::string_view verb, const std::string& path,
                              int code) {
    return "Wir haben ein Problem: " + std::string(word) + ": Datei \"" + path + "\" kann nicht " +
           std::string(verb) + " werden. " + SystemErrorText(code) + " ";
  };
  // call and code set up FailingFileSystem, the two hold flags a FileHolder, and a non-empty
  // zielVerzeichnis the switch to a missing folder. The last three members are what the run must
  // report.
  struct Case {
    const char* name;
    std::string dropped;  // the second file of the drop
    Call call = Call::None;
    int code = 0;
    bool holdInput = false;
    bool holdTarget = false;
    std::string zielVerzeichnis;
    std::string line;
    FailureCause cause;
    std::string file;
  };
  // Each case uses one way of failing, so the reported cause can be traced to it. Device appears
  // twice, for writing and for reading, and differs in the file named: the target or the input.
  // The read-only case adds a full stop after the system's text where that text has none.
  const std::vector<Case> cases = {
      {"held target",
       input,
       Call::None,
       0,
       false,
       true,
       {},
       "Wir haben ein Problem: Datei \"" + target + "\" kann nicht erstellt werden. " +
           testing::HeldFileText() + " " + NothingChanged(input) + " " + HeldAdvice("B.DAT.csv"),
       FailureCause::Held,
       target},
      {"held input",
       input,
       Call::None,
       0,
       true,
       false,
       {},
       "Wir haben ein Problem: Datei " + input + " kann nicht ge\u00f6ffnet werden. " +
           testing::HeldFileText() + " " + HeldAdvice("B.DAT"),
       FailureCause::Held,
       input},
      {"missing input",
       missing,
       Call::None,
       0,
       false,
       false,
       {},
       "Wir haben ein Problem: Datei " + missing + " kann nicht ge\u00f6ffnet werden. " +
           testing::MissingFileText() +
           " Die Datei ist nicht (mehr) vorhanden. Pr\u00fcfen Sie ihren Namen und Ordner" +
           std::string(kAgain),
       FailureCause::Missing,
       missing},
      {"missing folder", input, Call::None, 0, false, false, folder,
       "Wir haben ein Problem: Datei \"" + elsewhere + "\" kann nicht erstellt werden. " +
           testing::Worded(
               {"Das System kann den angegebenen Pfad nicht finden.", "Pfad nicht gefunden."}) +
           " " + NothingChanged(input) +
           " Der Zielordner ist nicht (mehr) vorhanden. W\u00e4hlen Sie einen anderen Zielordner" +
           std::string(kAgain),
       FailureCause::Missing, elsewhere},
      {"read-only target",
       input,
       Call::CreateStaged,
       testing::ACCESS_DENIED_CODE,
       false,
       false,
       {},
       "Wir haben ein Problem: Datei \"" + target + "\" kann nicht erstellt werden. " +
           SystemErrorText(testing::ACCESS_DENIED_CODE) +
           (SystemErrorText(testing::ACCESS_DENIED_CODE).ends_with(".") ? " " : ". ") +
           NothingChanged(input) +
           " Die Datei oder ihr Ordner ist schreibgesch\u00fctzt, oder es fehlt das Recht, dort zu "
           "schreiben. Heben Sie den Schreibschutz auf oder w\u00e4hlen Sie einen anderen "
           "Zielordner" +
           std::string(kAgain),
       FailureCause::Denied,
       target},
      {"full disk",
       input,
       Call::Write,
       testing::DISK_FULL_CODE,
       false,
       false,
       {},
       streamError(STREAM_WRITE_ERROR, "geschrieben", target, testing::DISK_FULL_CODE) +
           NothingChanged(input) +
           " Auf dem Datentr\u00e4ger des Ziels ist kein Platz mehr. Schaffen Sie dort Platz oder "
           "w\u00e4hlen Sie einen anderen Zielordner" +
           std::string(kAgain),
       FailureCause::DiskFull,
       target},
      {"too large",
       input,
       Call::Write,
       testing::TOO_LARGE_CODE,
       false,
       false,
       {},
       streamError(STREAM_WRITE_ERROR, "geschrieben", target, testing::TOO_LARGE_CODE) +
           NothingChanged(input) +
           " Die Datei wird zu gro\u00df f\u00fcr das Dateisystem des Ziels (FAT32 nimmt je Datei "
           "h\u00f6chstens 4 GiB auf). W\u00e4hlen Sie einen anderen Zielordner auf einem "
           "Datentr\u00e4ger mit NTFS oder exFAT" +
           std::string(kAgain),
       FailureCause::TooLarge,
       target},
      {"write error",
       input,
       Call::Write,
       testing::IO_ERROR_CODE,
       false,
       false,
       {},
       streamError(STREAM_WRITE_ERROR, "geschrieben", target, testing::IO_ERROR_CODE) +
           NothingChanged(input) +
           " Der Datentr\u00e4ger des Ziels oder die Netzverbindung dorthin hat versagt. "
           "Pr\u00fcfen Sie beides" +
           std::string(kAgain),
       FailureCause::Device,
       target},
      {"read error",
       input,
       Call::Read,
       testing::IO_ERROR_CODE,
       false,
       false,
       {},
       streamError(STREAM_READ_ERROR, "gelesen", input, testing::IO_ERROR_CODE) +
           NothingChanged(input) +
           " Der Datentr\u00e4ger der Datei oder die Netzverbindung dorthin hat versagt. "
           "Pr\u00fcfen Sie beides" +
           std::string(kAgain),
       FailureCause::Device,
       input},
  };
  for (const Case& failing : cases) {
    SCOPED_TRACE(failing.name);
    // The checks below count log lines from the start of this run, and so does onTick, so lines of
    // an earlier case would mislead both.
    host_.log.clear();
    // The missing-folder case leaves its folder set in the host, and the cases after it expect
    // their targets beside the input.
    host_.zielVerzeichnis.clear();
    // A folder that goes away after the first file was converted into it.
    host_.onTick = [&failing](testing::RecordingHost& host) {
      // The first file is reported as converted in log[4], so the number of lines shows how far
      // the run has come. Setting the folder from the start would make the first file fail instead
      // of the second.
      if (!failing.zielVerzeichnis.empty() && host.log.size() >= 4) {
        host.zielVerzeichnis = failing.zielVerzeichnis;
      }
    };
    // Has to come before the holder is made, so that the held-target case holds an existing old
    // target.
    testing::WriteFile(target, "last week's list");
    std::optional<testing::FileHolder> holder;
    if (failing.holdInput) holder.emplace(input);
    if (failing.holdTarget) holder.emplace(target);
    // Made anew for each case, because its count of reads must start at zero.
    FailingFileSystem fileSystem(failing.call, failing.code, input);

    const RunOutcome outcome =
        RunOn(host_, std::vector<std::string>{done, failing.dropped, after}, fileSystem);
    // Lets go of the file before the old target is read back below.
    holder.reset();

    // Keeps size() - 2 from wrapping round when fewer than two lines were logged.
    ASSERT_GE(host_.log.size(), 2u);
    EXPECT_EQ(host_.log[host_.log.size() - 2], failing.line);
    EXPECT_EQ(host_.log.back(), "Datei \"" + after + "\" wird nicht bearbeitet.");
    EXPECT_EQ(host_.log[4], "Datei \"" + done + "\" konvertiert.");
    EXPECT_EQ(outcome.end, RunEnd::Failed);
    // The file that was not treated is named in the log but gets no entry in paths; the failed one
    // does.
    ASSERT_EQ(outcome.paths.size(), 2u);
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(outcome.failure->cause, failing.cause);
    EXPECT_EQ(outcome.failure->file, failing.file);
    EXPECT_EQ(outcome.failure->line, failing.line);
    EXPECT_EQ(ReadFile(target), "last week's list");
    EXPECT_FALSE(std::filesystem::exists(after + ".csv"));
    ExpectRunEndedWithoutJobDone();
  }
}

// The group files whose counts the log showed on the way are not in place
// after a failure, and the line says so.
TEST_F(RunFailure, SplitFailureSaysTheGroupFilesWereNotChanged) {
  host_.format.SplittHWG = true;
  // Three groups one after the other, so that _01 is finished and its count logged before the run
  // fails.
  const std::string input =
      AddFile("P.DAT", PriceFile(295, 2, CRLF, "01") + PriceFile(295, 2, CRLF, "02") +
                           PriceFile(295, 2, CRLF, "03"));
  testing::FillingFileSystem fileSystem(1000);

  RunOn(host_, std::vector<std::string>{input}, fileSystem);

  // This count stays in the log although the file never gets its place, which is why the last line
  // has to mention the group files.
  EXPECT_NE(std::find(host_.log.begin(), host_.log.end(),
                      "2 Zeilen in Datei " + input + "_01.csv geschrieben."),
            host_.log.end());
  EXPECT_NE(host_.log.back().find("Datei \"" + input +
                                  "\" wurde nicht konvertiert; an ihren Zieldateien wurde nichts "
                                  "ge\u00e4ndert, auch nicht an den Gruppendateien, deren Zeilen "
                                  "oben gemeldet sind."),
            std::string::npos)
      << host_.log.back();
  EXPECT_FALSE(std::filesystem::exists(input + "_01.csv"));
}

// A group file that cannot be put in place after others were: the outcome
// counts the records of those in place, and the line names each of them.
TEST_F(RunFailure, SplitPlacingFailedPartWaySaysWhatIsInPlace) {
  class FailingPlacing final : public testing::ForwardingFileSystem {
   public:
    SystemResult<void> PutInPlace(NativeHandle file, std::string& staging,
                                  const std::string& path) override {
      if (!path.ends_with("_03.csv")) return native_.PutInPlace(file, staging, path);
      // Takes over the clean-up that goes with a failed placing: the staged file is discarded and
      // its name cleared, so that no leftover is referred to. The other group files go to the real
      // file system.
      native_.Discard(file, staging);
      staging.clear();
      return SystemErrorOf(testing::ACCESS_DENIED_CODE);
    }
  };
  host_.format.SplittHWG = true;
  // Groups of 2, 1 and 3 records make the counts distinguishable: with _03 failing, the outcome
  // must show 2 + 1 = 3 records, and the line needs both the plural "2 Zeilen" and the singular "1
  // Zeile".
  const std::string input =
      AddFile("P.DAT", PriceFile(295, 2, CRLF, "01") + PriceFile(295, 1, CRLF, "02") +
                           PriceFile(295, 3, CRLF, "03"));
  FailingPlacing fileSystem;

  const RunOutcome outcome = RunOn(host_, std::vector<std::string>{input}, fileSystem);

  ASSERT_EQ(outcome.paths.size(), 1u);
  EXPECT_EQ(outcome.paths[0].outcome, PathOutcome::Failed);
  EXPECT_EQ(outcome.paths[0].records, 3);
  EXPECT_NE(host_.log.back().find("Datei \"" + input +
                                  "\" wurde nur zum Teil konvertiert: 2 ihrer Zieldateien sind "
                                  "ersetzt, \"" +
                                  input + "_01.csv\" mit 2 Zeilen und \"" + input +
                                  "_02.csv\" mit 1 Zeile; die \u00fcbrigen blieben, wie sie "
                                  "waren."),
            std::string::npos)
      << host_.log.back();
  EXPECT_TRUE(std::filesystem::exists(input + "_02.csv"));
  EXPECT_FALSE(std::filesystem::exists(input + "_03.csv"));
}

// Another program opens the old target while its replacement is written:
// the run reports it when the new file would take its place, and the old
// file stays as it is.
TEST_F(RunFailure, TargetTakenByAnotherProgramDuringTheRunKeepsItsContent) {
  const std::string input = AddFile("B.DAT", PriceFile(295, 3, CRLF));
  testing::WriteFile(input + ".csv", "last week's list");
  std::optional<testing::FileHolder> holder;
  host_.onTick = [&](testing::RecordingHost& host) {
    // The first tick comes before the path and the second with its first record, so the target is
    // taken after the conversion began and before the new file is put in place.
    if (host.ticks == 2) holder.emplace(input + ".csv");
  };

  Drop({input});

  // Without this check the test could pass through some other failure, or with a hold that never
  // took effect.
  ASSERT_TRUE(holder && holder->Held());
  holder.reset();
  EXPECT_EQ(host_.log.back(), "Wir haben ein Problem: Datei \"" + input +
                                  ".csv\" kann nicht erstellt werden. " + testing::HeldFileText() +
                                  " " + NothingChanged(input) + " " + HeldAdvice("B.DAT.csv"));
  EXPECT_EQ(ReadFile(input + ".csv"), "last week's list");
  ExpectRunEndedWithoutJobDone();
  // Staged files have names that begin with a dot, so this shows that the replacement that could
  // not be placed was removed.
  for (const auto& entry : std::filesystem::directory_iterator(dir_.Path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
  }
}

// Memory runs out in the middle of the records: told in German, never as a
// type name.
TEST_F(RunFailure, OutOfMemoryIsToldInGerman) {
  const std::string input = AddFile("A.DAT", PriceFile(295, 5, CRLF));
  int calls = 0;
  host_.onTick = [&calls](testing::RecordingHost&) {
    // The third call belongs to the second of the five records, after one tick for the path and
    // one for the first record. The exception leaves the host's callback and has to be turned into
    // a log line by the run, since Drop is expected to return.
    if (++calls == 3) throw std::bad_alloc();
  };

  Drop({input});

  EXPECT_EQ(host_.log.back(),
            "Wir haben ein Problem: Nicht gen\u00fcgend Arbeitsspeicher, um den Vorgang "
            "abzuschlie\u00dfen. " +
                NothingChanged(input));
  ExpectRunEndedWithoutJobDone();
}

// A small file fails when its lines are flushed at the end, a large one
// while its records are still being converted; both keep the old target,
// and the disk takes the next run once it has room.
TEST_F(RunFailure, FullDiskIsAProblemAndTheOldTargetStays) {
  // At 319 characters a line, 3 records make 957 characters besides the header, and 5000 make
  // about 1.6 million.
  for (const int records : {3, 5000}) {
    host_.log.clear();
    const std::string input = AddFile("A.DAT", PriceFile(295, records, CRLF));
    // Written again in each pass, so that the check at the end does not rest on what the pass
    // before left behind.
    testing::WriteFile(input + ".csv", "last week's list\r\n");
    testing::FillingFileSystem fileSystem(1000);

    RunOn(host_, std::vector<std::string>{input}, fileSystem);

    // Compares just the beginning, up to the system's reason; the advice that follows it is
    // checked in full by the test of every cause.
    EXPECT_TRUE(host_.log.back().starts_with(
        "Wir haben ein Problem: Stream-Schreibfehler: Datei \"" + input +
        ".csv\" kann nicht geschrieben werden. " + SystemErrorText(testing::DISK_FULL_CODE)))
        << host_.log.back();
    EXPECT_EQ(ReadFile(input + ".csv"), "last week's list\r\n");
    ExpectRunEndedWithoutJobDone();
  }
}

}  // namespace
}  // namespace kalvoran
