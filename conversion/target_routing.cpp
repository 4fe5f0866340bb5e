#include "target_routing.h"

namespace kalvoran {
namespace {

// Room allocated for a line up front: what the layout writes of a record.
// A shaped line can be three times as long, but in real text is a few
// bytes longer: a quarter more keeps the file within its room, where writes
// past it cost a German file a quarter of its run; the room left over is
// given back at the close.
std::int64_t ReservedLineLength(const TZielformat& format, const ProbeResult& layout) {
  std::size_t line = CompleteRecordLayoutOf(format.Cent2Euro, layout.DateiFormatLaenge).lineLength;
  if (line == 0) line = MAX_LINE_LENGTH;
  const bool shaped = format.Kodierung != TKodierung::Ansi || format.FelderQuoten;
  return static_cast<std::int64_t>(shaped ? line + line / 4 : line);
}

}  // namespace

TargetRouting::TargetRouting(const FileJob& job, TargetNaming& naming, ConversionLog& log,
                             TargetPlacing& placing, std::int64_t records)
    : fileSystem_(job.fileSystem),
      targetBuffer_(job.targetBuffer),
      format_(job.format),
      naming_(naming),
      log_(log),
      placing_(placing),
      inFilename_(job.InFilename),
      split_(job.format.SplittHWG),
      expectedRecords_(records),
      reservedLineLength_(ReservedLineLength(job.format, job.layout)),
      header_(HeaderLineOf(job.format, job.layout.FormatString())),
      groupFiles_(job.fileSystem, job.targetBuffer, header_, job.format.sOutZeilenEnde, 0,
                  GroupFiles::Writes::Behind, &job.placed.Places()),
      routes_(naming, groupFiles_, placing, job.InFilename) {}

// Every run of one group code gets its two log lines, also when its group
// file stays open in between.
TargetFile& TargetRouting::ChangeGroup(std::string_view sHWG) {
  if (target_ != nullptr && linesInTarget_ > 0) {
    log_.Written(linesInTarget_, route_->lines);
  }
  route_ = &routes_.For(sHWG);
  target_ = &groupFiles_.Use(*route_->file);
  currentKey_ = GroupRoutes::CodeKey(sHWG);
  linesInTarget_ = 0;
  log_.Writing(route_->lines);
  return *target_;
}

// The one target file writes itself: behind, on another thread, it was no
// faster, since the system's copy into its cache sets the pace of a run that
// writes one file, and copying lines another core has written costs more.
// Its room is allocated at once only when it takes more than one write: a
// file written in one piece gets its room in one step anyway, and a drop of
// many small files would pay two more calls a file for nothing.
TargetFile& TargetRouting::OpenTarget() {
  const std::string& name = naming_.Name();
  placing_.Tidy(name);
  const std::span<char> buffer = targetBuffer_.Bytes();
  target_ = &onlyTarget_.emplace(fileSystem_, name, buffer);
  onlyLines_.emplace(name, inFilename_);
  const auto lineEnd = static_cast<std::int64_t>(format_.sOutZeilenEnde.size());
  const std::int64_t expectedBytes = static_cast<std::int64_t>(header_.size()) + lineEnd +
                                     (reservedLineLength_ + lineEnd) * expectedRecords_;
  if (expectedBytes > static_cast<std::int64_t>(buffer.size())) target_->Reserve(expectedBytes);
  target_->WriteLine(header_, format_.sOutZeilenEnde);
  linesInTarget_ = 0;
  log_.Writing(*onlyLines_);
  return *target_;
}

// In split mode the group file of the last run of records gets its count
// once every group file is in place.
void TargetRouting::Finish() {
  if (split_) {
    groupFiles_.PutAllInPlace([this](TargetFile& file) { placing_.PutInPlace(file); });
    if (target_ != nullptr) log_.Written(linesInTarget_, route_->lines);
    return;
  }
  if (onlyTarget_) {
    placing_.PutInPlace(*onlyTarget_);
  } else {
    onlyLines_.emplace(naming_.Name(), inFilename_);
  }
  log_.Written(linesInTarget_, *onlyLines_);
}

}  // namespace kalvoran
