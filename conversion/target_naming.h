#pragma once

#include <string>
#include <string_view>

#include "target_folder.h"
#include "zielformat.h"

namespace kalvoran {

// Names the target files of one input: the target directory, the input's
// file name, in split mode "_" and the group code, then the suffix. The
// directory is read afresh for every name, so that a folder chosen during
// the run applies to the files named after it.
class TargetNaming final {
 public:
  TargetNaming(const TargetFolder& folder, const TZielformat& format,
               const std::string& InFilename);

  // The one target file of the input, without split.
  const std::string& Name();
  // The group file for a record's group code (Windows-1252 bytes), which
  // becomes UTF-8 and safe to stand in a file name on any system.
  const std::string& GroupName(std::string_view sHWG);
  // The target folder the next name will be in.
  const std::string& ZielVerzeichnis() const { return folder_.ZielVerzeichnis(); }

 private:
  void Compose(std::string_view groupCode);

  const TargetFolder& folder_;
  const TZielformat& format_;
  const std::string_view fileName_;
  std::string groupCode_;    // as it appears in a file name
  std::string outFilename_;  // the name last given
};

}  // namespace kalvoran
