#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "conversion_log.h"
#include "file_job.h"
#include "group_files.h"
#include "group_routes.h"
#include "record_formatter.h"
#include "target_file.h"
#include "target_naming.h"
#include "target_placing.h"

namespace kalvoran {

// Decides which target file each record of one input goes to: without split
// the one target file, opened at the first record; in split mode the group
// file of the record's group code, changed whenever the code changes. Logs
// the two lines of every target file and every run of one group code; the
// placing puts the files in place.
class TargetRouting final {
 public:
  // records: how many the input holds, so that the one target file can
  // have its room allocated at once.
  TargetRouting(const FileJob& job, TargetNaming& naming, ConversionLog& log,
                TargetPlacing& placing, std::int64_t records);

  // The file for a record of that group code; throws ConversionError when
  // it cannot be opened. Costs a comparison while the group stays the same.
  TargetFile& TargetFor(std::string_view sHWG) {
    if (target_ != nullptr && (!split_ || GroupRoutes::CodeKey(sHWG) == currentKey_))
      return *target_;
    return split_ ? ChangeGroup(sHWG) : OpenTarget();
  }

  // One more line went to the file that TargetFor gave last.
  void CountLine() {
    ++linesInTarget_;
    target_->CountRecord();
  }

  // Puts every target file in place and logs the last count. Without split
  // a file always gets its count, even when its first record was rejected
  // and nothing was opened. Target files not put in place are dropped with
  // this object.
  void Finish();

 private:
  TargetFile& ChangeGroup(std::string_view sHWG);
  TargetFile& OpenTarget();

  FileSystem& fileSystem_;
  TargetBuffer& targetBuffer_;
  const TZielformat& format_;
  TargetNaming& naming_;
  ConversionLog& log_;
  TargetPlacing& placing_;
  const std::string& inFilename_;
  const bool split_;
  const std::int64_t expectedRecords_;
  const std::int64_t reservedLineLength_;  // the one target's room for a line, without its end
  const std::string header_;               // as the encoding writes it, with its mark

  std::uint32_t currentKey_ = 0;  // the group code of the current file's records
  // The lines of the target file being written, without split.
  std::optional<TargetLines> onlyLines_;
  GroupRoutes::Route* route_ = nullptr;  // the group file's route, in split mode
  std::int64_t linesInTarget_ = 0;       // since the file or the run of its group began
  TargetFile* target_ = nullptr;
  std::optional<TargetFile> onlyTarget_;  // without split
  GroupFiles groupFiles_;
  GroupRoutes routes_;
};

}  // namespace kalvoran
