#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "file_system.h"

namespace kalvoran {

// A file in the system's folder for temporary files, where the spreadsheet
// library assembles a workbook by name before the program copies it into
// the staged target: the library opens files only by names of its own
// choosing, and a short name without surprises works on every system.
// Nothing named is left while the object lives where the system has unnamed
// files (Linux); elsewhere the name is there only while the library writes,
// and the system removes the file once the program reads it, also when the
// program dies then. Removed with this object.
class WorkbookScratch final {
 public:
  // Throws ConversionError when no file can be made.
  WorkbookScratch();
  ~WorkbookScratch();
  WorkbookScratch(const WorkbookScratch&) = delete;
  WorkbookScratch& operator=(const WorkbookScratch&) = delete;

  // The name the library writes the workbook to, UTF-8.
  const std::string& LibraryPath() const { return libraryPath_; }

  // Opens the assembled workbook for reading from its start. Throws
  // ConversionError.
  void OpenAssembled();
  // Bytes read of the assembled workbook, 0 at its end, -1 on failure.
  std::int64_t Read(char* buffer, std::size_t count);

 private:
  std::string libraryPath_;
  NativeHandle handle_ = INVALID_NATIVE_HANDLE;
  bool named_ = false;  // libraryPath_ is a name of its own, to be removed
};

// Where the library keeps its own temporary files (a sheet's rows until
// the workbook is assembled), in the form its C calls open; empty for the
// library's default. Asked for every workbook, as the folder may change.
std::string WorkbookTempFolder();

}  // namespace kalvoran
