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
    const std::int64_t InZeilenLaenge = layout_.DateiFormatLaenge + layout_.ZeilenEndeLaenge;
    const std::int64_t NumLines = input_.Size() / InZeilenLaenge;
    const std::int64_t tail = input_.Size() % InZeilenLaenge;

    bool ranToEnd = true;
    for (std::int64_t line = 0; line < NumLines && ranToEnd; ++line) {
      const std::string_view record = NextWholeRecord(line + 1 == NumLines, tail);
      if (record.empty()) {
        ReportShiftedRecord(line);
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
  }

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
