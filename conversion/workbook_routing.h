#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "conversion_log.h"
#include "file_job.h"
#include "target_naming.h"
#include "target_placing.h"
#include "workbook_target.h"

namespace kalvoran {

// The workbooks of one input: without split the one workbook, opened at the
// first record; in split mode one per group file name, which a group that
// comes back continues. Logs their lines as the text targets' are logged,
// and where a sheet is full, that the records go on in the next one.
class WorkbookRouting final {
 public:
  // sheetRows: rows per sheet, its header row among them.
  WorkbookRouting(const FileJob& job, TargetNaming& naming, ConversionLog& log,
                  TargetPlacing& placing, std::int64_t sheetRows = SHEET_ROWS);

  // Throws ConversionError when a workbook cannot be made or written.
  void Write(std::string_view record);

  // Assembles every workbook and then puts them all in place, and logs the
  // last count; false, with nothing put in place, when a stop was asked for
  // while the workbooks were assembled. Tells `progress` the share of the
  // assembly done (0 to 1), by the rows of all workbooks. Workbooks not put
  // in place are dropped with this object. Throws ConversionError.
  bool Finish(const std::function<void(double)>& progress = [](double) {});

 private:
  // A workbook and the two lines that name it.
  struct Routed {
    Routed(FileSystem& fileSystem, const std::string& path, std::int32_t DateiFormatLaenge,
           bool Cent2Euro, std::int64_t sheetRows, std::string_view InFilename)
        : target(fileSystem, path, DateiFormatLaenge, Cent2Euro, sheetRows),
          lines(path, InFilename) {}

    WorkbookTarget target;
    TargetLines lines;
  };

  Routed& TargetFor(std::string_view sHWG);
  Routed& ChangeGroup(std::string_view sHWG);
  Routed& Open(const std::string& path);

  RunObserver& observer_;
  FileSystem& fileSystem_;
  TargetBuffer& targetBuffer_;
  const ProbeResult& layout_;
  TargetNaming& naming_;
  ConversionLog& log_;
  TargetPlacing& placing_;
  const std::string& inFilename_;
  const bool split_;
  const bool cent2Euro_;
  const std::int64_t sheetRows_;
  const std::size_t groupCodeOffset_;

  std::deque<Routed> workbooks_;  // in the order of creation; never moves one
  // By folder and name as the file system compares them, so that two
  // spellings of one file make one workbook.
  std::unordered_map<std::string, Routed*> byPlace_;
  Routed* current_ = nullptr;
  std::string currentCode_;         // the group code of the current run of records
  std::int64_t linesInTarget_ = 0;  // since the current run of records began
};

}  // namespace kalvoran
