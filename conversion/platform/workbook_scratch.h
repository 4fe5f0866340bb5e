#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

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
  // A new scratch file; why none can be made, in the user's words, when
  // that fails.
  static SystemResult<WorkbookScratch> Make();
  WorkbookScratch(WorkbookScratch&& other) noexcept
      : libraryPath_(std::move(other.libraryPath_)),
        handle_(std::exchange(other.handle_, INVALID_NATIVE_HANDLE)),
        named_(std::exchange(other.named_, false)) {}
  ~WorkbookScratch();
  WorkbookScratch(const WorkbookScratch&) = delete;
  WorkbookScratch& operator=(const WorkbookScratch&) = delete;
  WorkbookScratch& operator=(WorkbookScratch&&) = delete;

  // The name the library writes the workbook to, UTF-8.
  const std::string& LibraryPath() const { return libraryPath_; }

  // Opens the assembled workbook for reading from its start; why not, in
  // the user's words.
  SystemResult<void> OpenAssembled();
  // Bytes read of the assembled workbook, 0 at its end.
  SystemResult<std::size_t> Read(char* buffer, std::size_t count);

 private:
  WorkbookScratch() = default;

  std::string libraryPath_;
  NativeHandle handle_ = INVALID_NATIVE_HANDLE;
  bool named_ = false;  // libraryPath_ is a name of its own, to be removed
};

// Where the library keeps its own temporary files (a sheet's rows until
// the workbook is assembled), in the form its C calls open; empty for the
// library's default. Asked for every workbook, as the folder may change.
std::string WorkbookTempFolder();

}  // namespace kalvoran
