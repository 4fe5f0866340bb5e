#include "file_conversion.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string_view>

#include "conversion_error.h"
#include "cp1252.h"
#include "group_files.h"
#include "platform/path_rules.h"
#include "record_formatter.h"
#include "target_file.h"

namespace kalvoran {
namespace {

// Bytes that may stand where a line end belongs without shifting any record:
// CR and LF in any order, and at the very end of the file also the
// end-of-file mark that old DOS tools append.
bool OnlyLineEndBytes(std::string_view bytes) {
  return bytes.find_first_not_of("\r\n") == std::string_view::npos;
}

bool OnlyFileEndBytes(std::string_view bytes) {
  return bytes.find_first_not_of("\r\n\x1A") == std::string_view::npos;
}

class RecordConverter final {
 public:
  RecordConverter(ConversionHost& host, FileSystem& fileSystem, TargetBuffer& targetBuffer,
                  const TZielformat& format, const ProbeResult& layout,
                  const std::string& InFilename, InputFile& input)
      : host_(host),
        fileSystem_(fileSystem),
        targetBuffer_(targetBuffer),
        format_(format),
        layout_(layout),
        InFilename_(InFilename),
        input_(input),
        fileName_(FileNamePart(InFilename, NATIVE_PATH_STYLE)),
        groupFiles_(fileSystem, targetBuffer, layout.FormatString, format.sOutZeilenEnde) {}

  PathResult Run() {
    const std::int64_t InZeilenLaenge = layout_.DateiFormatLaenge + layout_.ZeilenEndeLaenge;
    const std::int64_t NumLines = input_.Size() / InZeilenLaenge;
    const std::int64_t tail = input_.Size() % InZeilenLaenge;

    bool ranToEnd = true;
    for (std::int64_t line = 0; line < NumLines && ranToEnd; ++line) {
      const std::string_view record = NextWholeRecord(line + 1 == NumLines, tail);
      if (record.empty()) {
        ReportShiftedRecord(line);
        outcome_ = PathOutcome::StoppedAtShiftedRecord;
        ranToEnd = false;
      } else if (!ConvertRecord(record)) {
        ranToEnd = false;
      } else {
        host_.ProcessPendingMessages();
      }
    }
    if (ranToEnd && tail > 0) ConvertTail(tail);
    FinishTarget();
    host_.ProcessPendingMessages();
    return {outcome_, records_};
  }

  std::int64_t Records() const { return records_; }

 private:
  // The next record with its line end; an empty view, with nothing consumed,
  // when the bytes where its line end belongs show that the records from
  // here on are shifted. The last whole record may instead be followed by
  // nothing but line ends and end-of-file marks.
  std::string_view NextWholeRecord(bool last, std::int64_t tail) {
    const auto width = static_cast<std::size_t>(layout_.DateiFormatLaenge);
    const std::size_t length = width + static_cast<std::size_t>(layout_.ZeilenEndeLaenge);
    // Peeked as one, so that the record's view outlives the look at the rest.
    const std::size_t seen = last ? length + static_cast<std::size_t>(tail) : length;
    const std::string_view bytes = input_.Peek(seen);
    // A file cut short meanwhile fails in Next as a read error.
    if (bytes.size() == seen && !OnlyLineEndBytes(bytes.substr(width, length - width)) &&
        !(last && OnlyFileEndBytes(bytes.substr(width)))) {
      return {};
    }
    return input_.Next(length);
  }

  void ReportShiftedRecord(std::int64_t line) {
    host_.AppendLog("Datensatz " + std::to_string(line + 1) + " von Datei \"" + InFilename_ +
                    "\" endet nicht mit dem erkannten Zeilenende!");
    LogRecord(input_.Peek(layout_.DateiFormatLaenge + layout_.ZeilenEndeLaenge));
  }

  // The bytes after the last whole record: a last record whose line end is
  // cut or replaced by an end-of-file mark, an empty last line or an
  // end-of-file mark alone, or else damage that is reported.
  void ConvertTail(std::int64_t length) {
    const auto width = static_cast<std::size_t>(layout_.DateiFormatLaenge);
    const std::string_view tail = input_.Next(static_cast<std::size_t>(length));
    if (tail.size() >= width && OnlyFileEndBytes(tail.substr(width))) {
      if (ConvertRecord(tail.substr(0, width))) host_.ProcessPendingMessages();
      return;
    }
    if (OnlyFileEndBytes(tail)) return;
    outcome_ = PathOutcome::TailReported;
    host_.AppendLog(length == 1 ? "1 Byte am Ende von Datei \"" + InFilename_ +
                                      "\" ist kein vollst\u00e4ndiger Datensatz."
                                : std::to_string(length) + " Bytes am Ende von Datei \"" +
                                      InFilename_ + "\" sind kein vollst\u00e4ndiger Datensatz.");
  }

  bool ConvertRecord(std::string_view record) {
    if (target_ && WriteInPlace(record)) return true;
    if (FormatDataline(format_.Cent2Euro, layout_.DateiFormatLaenge, layout_.ZeilenEndeLaenge,
                       record, sHWG_, OutString_) != 0) {
      host_.AppendLog("HWG von \"" + InFilename_ + "\" konnte nicht bestimmt werden!");
      LogRecord(record);
      outcome_ = PathOutcome::RecordRejected;
      return false;
    }
    if (format_.SplittHWG) {
      if (!target_ || sHWG_ != sOldHWG_) ChangeGroup();
    } else if (!target_) {
      OpenTarget();
    }
    target_->WriteLine(OutString_, format_.sOutZeilenEnde);
    ++HWGindex_;
    ++records_;
    return true;
  }

  // The common case: the line is formatted straight into the open target
  // file's buffer, saving a copy of every line. False when the record starts
  // another group or needs the general path; the line is then built again
  // there, and what was placed here is not kept.
  bool WriteInPlace(std::string_view record) {
    char* space = target_->LineSpace(MAX_LINE_LENGTH);
    if (space == nullptr) return false;
    const std::size_t length =
        FormatRecordInto(format_.Cent2Euro, layout_.DateiFormatLaenge, record, sHWG_, space);
    if (length == 0 || (format_.SplittHWG && sHWG_ != sOldHWG_)) return false;
    target_->CommitLine(length, format_.sOutZeilenEnde);
    ++HWGindex_;
    ++records_;
    return true;
  }

  void LogRecord(std::string_view record) {
    std::string line = "Zeile: \"";
    AppendCp1252AsUtf8(line, record);
    host_.AppendLog(line);
  }

  // Every run of one group code gets its two log lines, also when its group
  // file stays open in between.
  void ChangeGroup() {
    if (target_ && HWGindex_ > 0) LogCount(OutFilename_);
    groupCode_.clear();
    AppendCp1252AsUtf8(groupCode_, sHWG_);
    MakeFileNameSafe(groupCode_, NATIVE_PATH_STYLE);
    NameTarget(groupCode_);
    target_ = &groupFiles_.Get(OutFilename_);
    sOldHWG_ = sHWG_;
    HWGindex_ = 0;
    LogWriting(OutFilename_);
  }

  void OpenTarget() {
    NameTarget({});
    target_ =
        &onlyTarget_.emplace(fileSystem_, OutFilename_, WriteMode::Replace, targetBuffer_.Bytes());
    target_->WriteLine(layout_.FormatString, format_.sOutZeilenEnde);
    HWGindex_ = 0;
    LogWriting(OutFilename_);
  }

  // Without split the count is logged once the lines are stored, and a file
  // always gets one, even when its first record was rejected. In split mode
  // the group file of the last run of records gets its count once every
  // group file is closed.
  void FinishTarget() {
    if (format_.SplittHWG) {
      groupFiles_.CloseAll();
      if (target_) LogCount(OutFilename_);
      return;
    }
    if (onlyTarget_) {
      onlyTarget_->Close();
    } else {
      NameTarget({});
    }
    LogCount(OutFilename_);
  }

  // The target directory is read afresh: a folder chosen during the run
  // applies to the files named after it.
  void NameTarget(std::string_view groupCode) {
    OutFilename_.assign(host_.ZielVerzeichnis());
    CompleteDirectory(OutFilename_, NATIVE_PATH_STYLE);
    OutFilename_.append(fileName_);
    if (format_.SplittHWG) OutFilename_.append("_").append(groupCode);
    OutFilename_.append(format_.DateiSuffix);
  }

  void LogWriting(const std::string& path) {
    logLine_.assign("Schreibe Zeilen in Datei ").append(path).append(".");
    host_.AppendLog(logLine_);
  }

  void LogCount(const std::string& path) {
    logLine_.assign(std::to_string(HWGindex_))
        .append(" Zeilen in Datei ")
        .append(path)
        .append(" geschrieben.");
    host_.AppendLog(logLine_);
  }

  ConversionHost& host_;
  FileSystem& fileSystem_;
  TargetBuffer& targetBuffer_;
  const TZielformat& format_;
  const ProbeResult& layout_;
  const std::string& InFilename_;
  InputFile& input_;
  const std::string_view fileName_;

  std::string sHWG_;
  std::string sOldHWG_;
  std::string groupCode_;  // as it appears in a file name
  std::string OutString_;
  std::string OutFilename_;  // the target file being written
  std::string logLine_;
  std::int64_t HWGindex_ = 0;
  std::int64_t records_ = 0;  // of this input, over all its target files
  PathOutcome outcome_ = PathOutcome::ConvertedWhole;
  TargetFile* target_ = nullptr;
  std::optional<TargetFile> onlyTarget_;  // without split
  GroupFiles groupFiles_;
};

}  // namespace

PathResult ConvertRecords(ConversionHost& host, FileSystem& fileSystem, TargetBuffer& targetBuffer,
                          const TZielformat& format, const ProbeResult& layout,
                          const std::string& InFilename, InputFile& input) {
  std::optional<RecordConverter> converter;
  try {
    return converter.emplace(host, fileSystem, targetBuffer, format, layout, InFilename, input)
        .Run();
  } catch (const std::exception& failure) {
    host.AppendLog(std::string("Wir haben ein Problem: ") + failure.what() + "!");
    return {PathOutcome::Failed, converter ? converter->Records() : 0};
  }
}

}  // namespace kalvoran
