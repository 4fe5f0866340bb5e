#include "workbook_routing.h"

#include "group_files.h"
#include "platform/open_file_limit.h"
#include "platform/path_rules.h"
#include "record_formatter.h"

namespace kalvoran {
namespace {

std::string PlaceKey(const std::string& path) {
  return std::string(DirectoryPart(path, NATIVE_PATH_STYLE)) +
         ComparableFileName(FileNamePart(path, NATIVE_PATH_STYLE), NATIVE_PATH_STYLE);
}

}  // namespace

WorkbookRouting::WorkbookRouting(const FileJob& job, TargetNaming& naming, ConversionLog& log,
                                 TargetPlacing& placing, std::int64_t sheetRows)
    : observer_(job.observer),
      fileSystem_(job.fileSystem),
      targetBuffer_(job.targetBuffer),
      layout_(job.layout),
      naming_(naming),
      log_(log),
      placing_(placing),
      inFilename_(job.InFilename),
      split_(job.format.SplittHWG),
      cent2Euro_(job.format.Cent2Euro),
      sheetRows_(sheetRows),
      groupCodeOffset_(
          CompleteRecordLayoutOf(false, job.layout.DateiFormatLaenge).groupCodeOffset) {}

void WorkbookRouting::Write(std::string_view record) {
  const std::string_view sHWG = groupCodeOffset_ < record.size()
                                    ? record.substr(groupCodeOffset_, GROUP_CODE_LENGTH)
                                    : std::string_view();
  WorkbookTarget& target = TargetFor(sHWG).target;
  if (target.AddRecord(record)) log_.NextSheet(target.Path(), sheetRows_ - 1, target.Sheet());
  ++linesInTarget_;
}

WorkbookRouting::Routed& WorkbookRouting::TargetFor(std::string_view sHWG) {
  if (current_ != nullptr && (!split_ || sHWG == currentCode_)) return *current_;
  if (split_) return ChangeGroup(sHWG);
  current_ = &Open(naming_.Name());
  return *current_;
}

// Every run of one group code gets its two log lines, as the text targets'.
WorkbookRouting::Routed& WorkbookRouting::ChangeGroup(std::string_view sHWG) {
  if (current_ != nullptr && linesInTarget_ > 0) log_.Written(linesInTarget_, current_->lines);
  const std::string& name = naming_.GroupName(sHWG);
  const auto known = byPlace_.find(PlaceKey(name));
  current_ = known != byPlace_.end() ? known->second : &Open(name);
  if (known != byPlace_.end()) log_.Writing(current_->lines);
  currentCode_.assign(sHWG);
  linesInTarget_ = 0;
  return *current_;
}

// A workbook holds three files open until it is assembled: its staged
// target, its scratch file and the library's file of its sheet's rows. A
// split input keeps all its workbooks open, so the process may need more
// files than the system's first limit allows.
WorkbookRouting::Routed& WorkbookRouting::Open(const std::string& path) {
  constexpr std::size_t kFilesPerWorkbook = 3;
  AllowOpenFiles(kFilesPerWorkbook * (workbooks_.size() + 1) + FILES_KEPT_FOR_OTHERS);
  Routed& routed = workbooks_.emplace_back(fileSystem_, path, layout_.DateiFormatLaenge, cent2Euro_,
                                           sheetRows_, inFilename_);
  byPlace_.emplace(PlaceKey(path), &routed);
  linesInTarget_ = 0;
  log_.Writing(routed.lines);
  return routed;
}

bool WorkbookRouting::Finish(const std::function<void(double)>& progress) {
  std::int64_t total = 0;
  for (const Routed& routed : workbooks_) total += routed.target.RowBytes();
  std::int64_t before = 0;
  for (Routed& routed : workbooks_) {
    WorkbookTarget& workbook = routed.target;
    const std::int64_t rows = workbook.RowBytes();
    const bool stopAsked = workbook.Assemble(observer_, targetBuffer_.Bytes(), [&](double share) {
      if (total > 0) {
        progress((static_cast<double>(before) + share * static_cast<double>(rows)) /
                 static_cast<double>(total));
      }
    });
    before += rows;
    if (stopAsked) return false;
  }
  // Stored first, all of them, so that a failing disk leaves every name as
  // it was.
  for (Routed& routed : workbooks_) routed.target.SyncBehind();
  for (Routed& routed : workbooks_) routed.target.AwaitSync();
  for (Routed& routed : workbooks_) placing_.PutInPlace(routed.target);
  if (current_ != nullptr) {
    log_.Written(linesInTarget_, current_->lines);
  } else if (!split_) {
    // The first record was rejected: the name the workbook would have had.
    TargetLines lines(naming_.Name(), inFilename_);
    log_.Written(linesInTarget_, lines);
  }
  return true;
}

}  // namespace kalvoran
