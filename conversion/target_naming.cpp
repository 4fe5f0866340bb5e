#include "target_naming.h"

#include "cp1252.h"
#include "platform/path_rules.h"

namespace kalvoran {

TargetNaming::TargetNaming(const TargetFolder& folder, const TZielformat& format,
                           const std::string& InFilename)
    : folder_(folder), format_(format), fileName_(FileNamePart(InFilename, NATIVE_PATH_STYLE)) {}

const std::string& TargetNaming::Name() {
  Compose({});
  return outFilename_;
}

const std::string& TargetNaming::GroupName(std::string_view sHWG) {
  groupCode_.clear();
  AppendCp1252AsUtf8(groupCode_, sHWG);
  // Windows' rules on every system: a group file has one name everywhere,
  // and a USB stick with FAT or exFAT takes it on Linux too.
  MakeFileNameSafe(groupCode_, PathStyle::Windows);
  Compose(groupCode_);
  return outFilename_;
}

void TargetNaming::Compose(std::string_view groupCode) {
  outFilename_.assign(folder_.ZielVerzeichnis());
  CompleteDirectory(outFilename_, NATIVE_PATH_STYLE);
  outFilename_.append(fileName_);
  if (format_.SplittHWG) outFilename_.append("_").append(groupCode);
  outFilename_.append(format_.DateiSuffix);
}

}  // namespace kalvoran
