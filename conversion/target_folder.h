#pragma once

#include <string>

namespace kalvoran {

// The one owner of the target directory `ZielVerzeichnis`: empty or a
// directory path, kept and shown by the front end, changed by the run and
// by the user (a folder chosen during a run applies to the files named
// after it).
class TargetFolder {
 public:
  virtual ~TargetFolder() = default;

  // Read at every change of group in split mode, so handed out without a
  // copy.
  virtual const std::string& ZielVerzeichnis() const = 0;
  // The run completes the directory at the start of every file; the front
  // end shows what it is set to.
  virtual void SetZielVerzeichnis(const std::string& directory) = 0;
};

}  // namespace kalvoran
