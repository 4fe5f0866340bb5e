#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "workbook_row.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace kalvoran {

// Excel's rows per sheet, the header row among them.
inline constexpr std::int64_t SHEET_ROWS = 1048576;

// One workbook of price records, made by libxlsxwriter in constant-memory
// mode: a sheet "Preise" with the layout's column names in a bold, frozen
// header row with a filter, and one row per record; where a sheet is full,
// the next ("Preise 2", …) goes on with its own header row. The library
// keeps each sheet's rows in a temporary file of its own and assembles the
// workbook at libraryPath only in Close.
class WorkbookFile final {
 public:
  // tmpdir: where the library's temporary files go; empty for its
  // default. sheetRows: rows per sheet with the header row, at least 2.
  // Throws ConversionError naming `shownPath` when the library fails.
  WorkbookFile(const std::string& libraryPath, const std::string& tmpdir,
               const std::string& shownPath, std::int32_t DateiFormatLaenge, bool Cent2Euro,
               std::int64_t sheetRows = SHEET_ROWS);
  // Gives up a workbook that was not closed, writing nothing.
  ~WorkbookFile();
  WorkbookFile(const WorkbookFile&) = delete;
  WorkbookFile& operator=(const WorkbookFile&) = delete;

  // True when the record began a new sheet. Throws ConversionError.
  bool AddRecord(std::string_view record);

  // Assembles the workbook at libraryPath. Throws ConversionError.
  void Close();

  // The files in which the library keeps each sheet's rows until Close,
  // which reads them back in order; valid until Close begins.
  std::vector<std::FILE*> SheetRowFiles() const;

  // The sheet being written: 1 for "Preise".
  int Sheet() const { return sheet_; }
  // Data rows so far, over all sheets.
  std::int64_t Records() const { return records_; }

 private:
  void AddSheet();
  void FinishSheet();
  void Check(int error) const;
  void Discard();

  std::string shownPath_;
  WorkbookRow row_;
  std::int64_t sheetRows_;
  lxw_workbook* workbook_ = nullptr;
  lxw_worksheet* worksheet_ = nullptr;
  lxw_format* headerFormat_ = nullptr;
  lxw_format* euroFormat_ = nullptr;
  std::uint32_t rowInSheet_ = 0;  // the next row's index in the sheet
  int sheet_ = 0;
  std::int64_t records_ = 0;
};

}  // namespace kalvoran
