#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/workbook_scratch.h"
#include "run_observer.h"
#include "target_file.h"
#include "workbook_file.h"

namespace kalvoran {

// A workbook as a target, staged like every target: the library assembles
// it in a scratch file outside the target folder, which is then copied into
// a staged target file and put under its name in one step. On any other way
// out the name keeps what it held, and the scratch and the library's own
// temporary files go with this object.
class WorkbookTarget final {
 public:
  // Throws ConversionError when the target cannot be created, or what is at
  // its name may not be replaced, or the library fails.
  WorkbookTarget(FileSystem& fileSystem, std::string path, std::int32_t DateiFormatLaenge,
                 bool Cent2Euro, std::int64_t sheetRows = SHEET_ROWS);

  // True when the record began a new sheet. Throws ConversionError.
  bool AddRecord(std::string_view record) { return workbook_.AddRecord(record); }

  // The bytes of rows the library holds for the assembly, which sets its
  // pace.
  std::int64_t RowBytes() const;

  // Has the library assemble the workbook, ticking the observer meanwhile
  // and telling `progress` the share of the rows assembled (0 to 1), and
  // copies it into the staged file through `copyBuffer`; the file is put in
  // place by PutInPlace. True when a tick asked to stop. Throws
  // ConversionError, or "Stream-Schreibfehler" when the copy fails.
  bool Assemble(RunObserver& observer, std::span<char> copyBuffer,
                const std::function<void(double)>& progress);
  // Throws ConversionError as at creation.
  // Has the system store a workbook that replaces a file, before any of an
  // input's workbooks takes its name; AwaitSync waits for it.
  void SyncBehind() { target_.SyncBehind(); }
  void AwaitSync() { target_.AwaitSync(); }
  // replaces: a file is at the name now, which the workbook takes the place of.
  void PutInPlace(bool replaces) { target_.PutInPlace(replaces); }

  const std::string& Path() const { return target_.Path(); }
  int Sheet() const { return workbook_.Sheet(); }
  std::int64_t Records() const { return workbook_.Records(); }

 private:
  char lineBuffer_[64];  // the target takes only blocks larger than this
  TargetFile target_;
  WorkbookScratch scratch_;
  WorkbookFile workbook_;
};

}  // namespace kalvoran
