#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "conversion_log.h"
#include "file_job.h"
#include "group_files.h"
#include "record_formatter.h"
#include "target_file.h"
#include "target_naming.h"
#include "target_placing.h"
#include "write_behind.h"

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
    if (target_ != nullptr && (!split_ || CodeKey(sHWG) == currentKey_)) return *target_;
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
  // A group code's group file and the lines that name it, kept for the
  // code's next run of records as long as the target folder stays the one
  // the name was made in.
  struct GroupRoute {
    GroupRoute(const std::string& name, GroupFiles::GroupFile& file, std::string_view InFilename)
        : file(&file), lines(name, InFilename) {}

    GroupFiles::GroupFile* file;
    TargetLines lines;
  };

  // A group code is at most two bytes; with its length they make a key that
  // costs no hashing of a string.
  static std::uint32_t CodeKey(std::string_view sHWG) {
    static_assert(GROUP_CODE_LENGTH == 2, "the key holds two bytes of code");
    sHWG = sHWG.substr(0, GROUP_CODE_LENGTH);
    std::uint32_t key = static_cast<std::uint32_t>(sHWG.size()) << 16;
    if (!sHWG.empty()) key |= static_cast<std::uint32_t>(static_cast<unsigned char>(sHWG[0])) << 8;
    if (sHWG.size() > 1) key |= static_cast<unsigned char>(sHWG[1]);
    return key;
  }

  // The routes by key in two steps, a block of 256 for each first byte and
  // length as codes come up, so that finding one costs two reads and an
  // input with a few groups allocates a few blocks.
  class RouteTable final {
   public:
    GroupRoute*& operator[](std::uint32_t key) {
      std::unique_ptr<Block>& block = blocks_[key >> 8];
      if (!block) block = std::make_unique<Block>();
      return (*block)[key & 0xFF];
    }
    void Clear() {
      for (auto& block : blocks_) block.reset();
    }

   private:
    using Block = std::array<GroupRoute*, 256>;
    // Lengths 0 to 2 and a first byte: (GROUP_CODE_LENGTH + 1) << 8 blocks.
    std::array<std::unique_ptr<Block>, (GROUP_CODE_LENGTH + 1) << 8> blocks_;
  };

  TargetFile& ChangeGroup(std::string_view sHWG);
  GroupRoute& RouteFor(std::string_view sHWG);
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
  GroupRoute* route_ = nullptr;     // the group file's route, in split mode
  std::int64_t linesInTarget_ = 0;  // since the file or the run of its group began
  TargetFile* target_ = nullptr;
  // For the group files, which wait for it as they go, so it comes first.
  WriteBehind writeBehind_;
  std::optional<TargetFile> onlyTarget_;  // without split
  GroupFiles groupFiles_;
  // Their names made in routesZielVerzeichnis_; found by CodeKey in routeByKey_.
  std::deque<GroupRoute> routes_;
  RouteTable routeByKey_;
  std::string routesZielVerzeichnis_;
};

}  // namespace kalvoran
