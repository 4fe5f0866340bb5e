#include "file_conversion.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <unordered_set>

#include "conversion_error.h"
#include "cp1252.h"
#include "platform/path_rules.h"
#include "record_formatter.h"
#include "target_file.h"

namespace kalvoran {
namespace {

// A lone end-of-file mark, as old DOS tools append it, is no damaged record.
constexpr char kEndOfFileMark = '\x1A';

class RecordConverter final {
 public:
  RecordConverter(ConversionHost& host, FileSystem& fileSystem, const TZielformat& format,
                  const ProbeResult& layout, const std::string& InFilename, InputFile& input)
      : host_(host),
        fileSystem_(fileSystem),
        format_(format),
        layout_(layout),
        InFilename_(InFilename),
        input_(input),
        fileName_(FileNamePart(InFilename, NATIVE_PATH_STYLE)) {}

  void Run() {
    const std::int64_t width = layout_.DateiFormatLaenge;
    const std::int64_t InZeilenLaenge = width + layout_.ZeilenEndeLaenge;
    const std::int64_t NumLines = input_.Size() / InZeilenLaenge;
    const std::int64_t tail = input_.Size() % InZeilenLaenge;
    // A last record without its line end is still a whole record.
    const std::int64_t records = NumLines + (tail == width ? 1 : 0);

    bool ranToEnd = true;
    for (std::int64_t line = 0; line < records; ++line) {
      const bool hasLineEnd = line < NumLines;
      const std::string_view record =
          input_.Next(static_cast<std::size_t>(hasLineEnd ? InZeilenLaenge : width));
      if (!ConvertRecord(line, record, hasLineEnd)) {
        ranToEnd = false;
        break;
      }
      host_.ProcessPendingMessages();
    }
    if (ranToEnd && tail != width) ReportIncompleteTail(tail);
    FinishTarget();
    host_.ProcessPendingMessages();
  }

 private:
  bool ConvertRecord(std::int64_t line, std::string_view record, bool hasLineEnd) {
    if (hasLineEnd &&
        record.substr(static_cast<std::size_t>(layout_.DateiFormatLaenge)) != layout_.sZeilenEnde) {
      host_.AppendLog("Datensatz " + std::to_string(line + 1) + " von Datei \"" + InFilename_ +
                      "\" endet nicht mit dem erkannten Zeilenende!");
      LogRecord(record);
      return false;
    }
    if (target_ && WriteInPlace(record)) return true;
    if (FormatDataline(format_.Cent2Euro, layout_.DateiFormatLaenge, layout_.ZeilenEndeLaenge,
                       record, sHWG_, OutString_) != 0) {
      host_.AppendLog("HWG von \"" + InFilename_ + "\" konnte nicht bestimmt werden!");
      LogRecord(record);
      return false;
    }
    if (format_.SplittHWG) {
      if (!target_ || sHWG_ != sOldHWG_) StartGroupFile();
    } else if (!target_) {
      OpenTarget(NameWithoutGroup(), WriteMode::Replace);
    }
    target_->WriteLine(OutString_, format_.sOutZeilenEnde);
    ++HWGindex_;
    return true;
  }

  // The common case: the line is formatted straight into the open target
  // file's buffer, saving a copy of every line. False when the record starts
  // a new group file or needs the general path; the line is then built again
  // there, and what was placed here is not kept.
  bool WriteInPlace(std::string_view record) {
    char* space = target_->LineSpace(MAX_LINE_LENGTH);
    if (space == nullptr) return false;
    const std::size_t length =
        FormatRecordInto(format_.Cent2Euro, layout_.DateiFormatLaenge, record, sHWG_, space);
    if (length == 0 || (format_.SplittHWG && sHWG_ != sOldHWG_)) return false;
    target_->CommitLine(length, format_.sOutZeilenEnde);
    ++HWGindex_;
    return true;
  }

  void LogRecord(std::string_view record) {
    std::string line = "Zeile: \"";
    AppendCp1252AsUtf8(line, record);
    host_.AppendLog(line);
  }

  void ReportIncompleteTail(std::int64_t tail) {
    if (tail == 0) return;
    if (tail == 1 && input_.Next(1).front() == kEndOfFileMark) return;
    host_.AppendLog(std::to_string(tail) + " Bytes am Ende von Datei \"" + InFilename_ +
                    "\" sind kein vollst\u00e4ndiger Datensatz.");
  }

  // A group that comes back within this file continues its file; one left
  // from earlier is replaced the first time.
  void StartGroupFile() {
    FinishTarget();
    std::string groupCode = Cp1252ToUtf8(sHWG_);
    MakeFileNameSafe(groupCode, NATIVE_PATH_STYLE);
    std::string name = NameFor("_" + groupCode);
    sOldHWG_ = sHWG_;
    const bool continued =
        !groupFilesOfThisInput_.insert(FileIdentity(name, NATIVE_PATH_STYLE)).second;
    OpenTarget(std::move(name), continued ? WriteMode::Append : WriteMode::Replace);
  }

  void OpenTarget(std::string name, WriteMode mode) {
    HWGindex_ = 0;
    target_.emplace(fileSystem_, std::move(name), mode);
    if (mode == WriteMode::Replace) {
      target_->WriteLine(layout_.FormatString, format_.sOutZeilenEnde);
    }
    host_.AppendLog("Schreibe Zeilen in Datei " + target_->Path() + ".");
  }

  // The count is logged once the lines are stored. Without split a file
  // always gets its count, even when its first record was rejected.
  void FinishTarget() {
    std::string name;
    if (target_) {
      target_->Close();
      name = target_->Path();
      target_.reset();
    } else if (!format_.SplittHWG) {
      name = NameWithoutGroup();
    } else {
      return;
    }
    host_.AppendLog(std::to_string(HWGindex_) + " Zeilen in Datei " + name + " geschrieben.");
  }

  std::string NameWithoutGroup() const { return NameFor(""); }

  // The target directory is read afresh: a folder chosen during the run
  // applies to the files named after it.
  std::string NameFor(const std::string& groupSuffix) const {
    return JoinPath(host_.ZielVerzeichnis(),
                    std::string(fileName_) + groupSuffix + std::string(format_.DateiSuffix),
                    NATIVE_PATH_STYLE);
  }

  ConversionHost& host_;
  FileSystem& fileSystem_;
  const TZielformat& format_;
  const ProbeResult& layout_;
  const std::string& InFilename_;
  InputFile& input_;
  const std::string_view fileName_;

  std::string sHWG_;
  std::string sOldHWG_;
  std::string OutString_;
  std::int64_t HWGindex_ = 0;
  std::optional<TargetFile> target_;
  std::unordered_set<std::string> groupFilesOfThisInput_;
};

}  // namespace

bool ConvertRecords(ConversionHost& host, FileSystem& fileSystem, const TZielformat& format,
                    const ProbeResult& layout, const std::string& InFilename, InputFile& input) {
  try {
    RecordConverter(host, fileSystem, format, layout, InFilename, input).Run();
    return true;
  } catch (const std::exception& failure) {
    host.AppendLog(std::string("Wir haben ein Problem: ") + failure.what() + "!");
    return false;
  }
}

}  // namespace kalvoran
