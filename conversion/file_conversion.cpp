#include "file_conversion.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion_log.h"
#include "failure_log.h"
#include "record_framing.h"
#include "record_writer.h"
#include "target_naming.h"
#include "target_placing.h"
#include "target_routing.h"
#include "workbook_routing.h"

namespace kalvoran {
namespace {

// The record loop of one input: framing hands out the records, the writer
// makes their lines, the routing picks their files, the placing puts them
// in place.
class RecordConverter final {
 public:
  RecordConverter(const FileJob& job, ConversionLog& log, TargetPlacing& placing)
      : observer_(job.observer),
        input_(job.input),
        progress_(job.progress),
        recordLength_(job.layout.DateiFormatLaenge + job.layout.ZeilenEndeLaenge()),
        layoutWidth_(job.layout.DateiFormatLaenge),
        log_(log),
        placing_(placing),
        naming_(job.folder, job.format, job.InFilename),
        framing_(job.input, job.layout),
        routing_(job, naming_, log_, placing_, framing_.WholeRecords()),
        writer_(job.format, job.layout, job.input, routing_, log_) {
    if (WritesWorkbooks(job.format)) workbooks_.emplace(job, naming_, log_, placing_);
  }

  // The target files are put in place only when the loop ends as the log
  // says; a stop leaves them to be dropped with the routing.
  PathResult Run() {
    const std::int64_t NumLines = framing_.WholeRecords();
    bool ranToEnd = true;
    for (std::int64_t line = 0; line < NumLines && ranToEnd; ++line) {
      const std::string_view record = framing_.NextWholeRecord(line + 1 == NumLines);
      if (record.empty()) {
        log_.ShiftedRecord(line, framing_.PeekRecord());
        outcome_ = PathOutcome::StoppedAtShiftedRecord;
        ranToEnd = false;
      } else if (!Write(record)) {
        ranToEnd = false;
      } else {
        if (workbooks_) {
          AddWorkbookBytes();
        } else {
          progress_.fileBytesDone += recordLength_;
        }
        if (observer_.Tick()) return Stop();
      }
    }
    if (ranToEnd && framing_.TailLength() > 0) ConvertTail();
    progress_.fileBytesDone = progress_.fileBytes;
    const bool changed = input_.ChangedSinceOpened();
    if (!workbooks_) {
      routing_.Finish();
      ReportSplitColumns();
    } else {
      progress_.fileBytesDone = RecordsPart(progress_.fileBytes);
      if (!workbooks_->Finish([this](double share) { AssembledShare(share); })) return Stop();
    }
    if (changed) {
      log_.InputChanged();
      InPart(PathOutcome::InputChanged);
    }
    if (placing_.KeptForLaterInput()) InPart(PathOutcome::TargetIsLaterInput);
    if (placing_.ReplacedEarlierTarget()) InPart(PathOutcome::ReplacedEarlierTarget);
    observer_.Tick();
    return {outcome_, placing_.RecordsPlaced(), writer_.SplitOnImport().records > 0};
  }

 private:
  // Returns without Finish, and with 0 records, since none of those written reach a target.
  PathResult Stop() {
    log_.Stopped();
    return {PathOutcome::Stopped, 0};
  }

  // The first reason why a file was converted only in part is the one told.
  void InPart(PathOutcome reason) {
    if (outcome_ == PathOutcome::ConvertedWhole) outcome_ = reason;
  }

  // After the count lines: the file is converted as its layout says, but
  // an importer will shift the columns of these records.
  // A workbook's records fill the first two fifths of its progress, the
  // library's assembly of them the rest: it took three fifths of a run of
  // 300,000 PD 2012 records.
  static std::int64_t RecordsPart(std::int64_t bytes) { return bytes * 2 / 5; }
  void AddWorkbookBytes() {
    workbookBytesRead_ += recordLength_;
    progress_.fileBytesDone = RecordsPart(workbookBytesRead_);
  }
  void AssembledShare(double share) {
    const std::int64_t records = RecordsPart(progress_.fileBytes);
    progress_.fileBytesDone =
        records +
        static_cast<std::int64_t>(share * static_cast<double>(progress_.fileBytes - records));
  }

  void ReportSplitColumns() {
    const SplitColumns& split = writer_.SplitOnImport();
    if (split.records == 0) return;
    log_.SeparatorInField(split.records, split.firstRecord,
                          ColumnName(layoutWidth_, split.firstColumn));
  }

  bool Write(std::string_view record) {
    if (workbooks_) {
      workbooks_->Write(record);
      return true;
    }
    if (writer_.Write(record)) return true;
    outcome_ = PathOutcome::RecordRejected;
    return false;
  }

  void ConvertTail() {
    const RecordFraming::Tail tail = framing_.ReadTail();
    switch (tail.kind) {
      case RecordFraming::Tail::Kind::Record:
        if (Write(tail.record)) observer_.Tick();
        return;
      case RecordFraming::Tail::Kind::LineEnds:
        return;
      case RecordFraming::Tail::Kind::Damage:
        outcome_ = PathOutcome::TailReported;
        log_.IncompleteTail(framing_.TailLength());
        return;
    }
  }

  RunObserver& observer_;
  InputFile& input_;
  RunProgress& progress_;
  const std::int64_t recordLength_;
  const std::int32_t layoutWidth_;
  ConversionLog& log_;
  TargetPlacing& placing_;
  TargetNaming naming_;
  RecordFraming framing_;
  TargetRouting routing_;
  RecordWriter writer_;
  std::optional<WorkbookRouting> workbooks_;  // in place of the routing, for workbooks
  std::int64_t workbookBytesRead_ = 0;
  PathOutcome outcome_ = PathOutcome::ConvertedWhole;
};

// One target put in place, by name and lines.
void AppendInPlace(std::string& text, const TargetPlacing::InPlace& target) {
  text.append("\"").append(target.path).append("\" mit ").append(std::to_string(target.records));
  text.append(target.records == 1 ? " Zeile" : " Zeilen");
}

// What the failure left of the input's targets: mostly nothing changed, since
// they are put in place only at the end; in split mode also the group files
// whose lines the log counted on the way. A placing that failed after others
// names those in place.
std::string TargetsAfterFailure(const std::string& InFilename, bool split,
                                const std::vector<TargetPlacing::InPlace>& inPlace) {
  std::string text = "Datei \"" + InFilename + "\"";
  if (!inPlace.empty()) {
    text.append(" wurde nur zum Teil konvertiert: ").append(std::to_string(inPlace.size()));
    text.append(inPlace.size() == 1 ? " ihrer Zieldateien ist ersetzt, "
                                    : " ihrer Zieldateien sind ersetzt, ");
    for (std::size_t i = 0; i < inPlace.size(); ++i) {
      if (i > 0) text.append(i + 1 == inPlace.size() ? " und " : ", ");
      AppendInPlace(text, inPlace[i]);
    }
    return text.append("; die \u00fcbrigen blieben, wie sie waren.");
  }
  if (split) {
    return text.append(
        " wurde nicht konvertiert; an ihren Zieldateien wurde nichts ge\u00e4ndert, auch nicht "
        "an den Gruppendateien, deren Zeilen oben gemeldet sind.");
  }
  return text.append(" wurde nicht konvertiert; an ihren Zieldateien wurde nichts ge\u00e4ndert.");
}

}  // namespace

// The log and the placing outlive the converter, so that a failure can
// tell what was put in place before it.
PathResult ConvertRecords(const FileJob& job, std::optional<RunFailure>& failure) {
  ConversionLog log(job.observer, job.InFilename);
  TargetPlacing placing(job.fileSystem, job.placed, log, job.InFilename);
  try {
    return RecordConverter(job, log, placing).Run();
  } catch (const std::exception& caught) {
    failure = LogFailure(
        job.observer, caught, job.InFilename,
        TargetsAfterFailure(job.InFilename, job.format.SplittHWG, placing.TargetsInPlace()));
    return {PathOutcome::Failed, placing.RecordsPlaced()};
  }
}

}  // namespace kalvoran
