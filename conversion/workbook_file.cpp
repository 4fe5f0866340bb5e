#include "workbook_file.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdlib>

#include "conversion_error.h"

namespace kalvoran {
namespace {

// The library's reasons in the words of the log; those that our calls
// cannot cause are told by the library's own text.
std::string ReasonOf(lxw_error error) {
  switch (error) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
      return "nicht genug Arbeitsspeicher";
    case LXW_ERROR_CREATING_XLSX_FILE:
      return "die Datei für die Arbeitsmappe kann nicht angelegt werden";
    case LXW_ERROR_CREATING_TMPFILE:
      return "im Ordner für temporäre Dateien kann keine Datei angelegt werden";
    case LXW_ERROR_READING_TMPFILE:
      return "eine temporäre Datei kann nicht gelesen werden";
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
      return "die Arbeitsmappe kann nicht geschrieben werden (ist der Datenträger voll?)";
    default:
      return lxw_strerror(error);
  }
}

// A workbook records when it was made. SOURCE_DATE_EPOCH, the convention of
// reproducible builds, fixes that time, so that two runs over one input give
// the same bytes (the tests compare the Windows build's workbooks so).
void FixCreationTime(lxw_workbook* workbook) {
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  if (epoch == nullptr || *epoch == '\0') return;
  char* end = nullptr;
  const long long seconds = std::strtoll(epoch, &end, 10);
  if (*end != '\0' || seconds <= 0) return;
  lxw_doc_properties properties{};
  properties.created = static_cast<time_t>(seconds);
  workbook_set_properties(workbook, &properties);
}

std::string SheetName(int sheet) {
  return sheet == 1 ? std::string("Preise") : "Preise " + std::to_string(sheet);
}

}  // namespace

WorkbookFile::WorkbookFile(const std::string& libraryPath, const std::string& tmpdir,
                           const std::string& shownPath, std::int32_t DateiFormatLaenge,
                           bool Cent2Euro, std::int64_t sheetRows)
    : shownPath_(shownPath),
      row_(DateiFormatLaenge, Cent2Euro),
      sheetRows_(std::clamp<std::int64_t>(sheetRows, 2, SHEET_ROWS)) {
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  // The library keeps a copy of the folder's name.
  options.tmpdir = tmpdir.empty() ? nullptr : const_cast<char*>(tmpdir.c_str());
  workbook_ = workbook_new_opt(libraryPath.c_str(), &options);
  if (workbook_ == nullptr) Check(LXW_ERROR_MEMORY_MALLOC_FAILED);
  FixCreationTime(workbook_);
  headerFormat_ = workbook_add_format(workbook_);
  format_set_bold(headerFormat_);
  euroFormat_ = workbook_add_format(workbook_);
  format_set_num_format(euroFormat_, "0.00");
  try {
    AddSheet();
  } catch (...) {
    Discard();
    throw;
  }
}

WorkbookFile::~WorkbookFile() { Discard(); }

// The library has no way to give a workbook up: its sheets' temporary
// files are closed here, which removes them, and the rest is freed.
void WorkbookFile::Discard() {
  if (workbook_ == nullptr) return;
  lxw_sheet* sheet;
  STAILQ_FOREACH(sheet, workbook_->sheets, list_pointers) {
    if (!sheet->is_chartsheet && sheet->u.worksheet->optimize_tmpfile != nullptr) {
      fclose(sheet->u.worksheet->optimize_tmpfile);
      sheet->u.worksheet->optimize_tmpfile = nullptr;
      sheet->u.worksheet->file = nullptr;
    }
  }
  lxw_workbook_free(workbook_);
  workbook_ = nullptr;
}

std::vector<std::FILE*> WorkbookFile::SheetRowFiles() const {
  std::vector<std::FILE*> files;
  lxw_sheet* sheet;
  STAILQ_FOREACH(sheet, workbook_->sheets, list_pointers) {
    if (!sheet->is_chartsheet) files.push_back(sheet->u.worksheet->optimize_tmpfile);
  }
  return files;
}

void WorkbookFile::Check(int error) const {
  if (error == LXW_NO_ERROR) return;
  throw ConversionError("Arbeitsmappe " + shownPath_ + " kann nicht geschrieben werden: " +
                        ReasonOf(static_cast<lxw_error>(error)));
}

void WorkbookFile::AddSheet() {
  if (worksheet_ != nullptr) FinishSheet();
  ++sheet_;
  worksheet_ = workbook_add_worksheet(workbook_, SheetName(sheet_).c_str());
  if (worksheet_ == nullptr) Check(LXW_ERROR_MEMORY_MALLOC_FAILED);
  const std::vector<std::string>& names = row_.ColumnNames();
  const std::vector<double>& widths = row_.ColumnWidths();
  for (std::size_t column = 0; column < names.size(); ++column) {
    const auto col = static_cast<lxw_col_t>(column);
    Check(worksheet_set_column(worksheet_, col, col, widths[column], nullptr));
    Check(worksheet_write_string(worksheet_, 0, col, names[column].c_str(), headerFormat_));
  }
  worksheet_freeze_panes(worksheet_, 1, 0);
  rowInSheet_ = 1;
}

// The filter covers the header and every row below it, so it is set once
// the sheet's last row is known.
void WorkbookFile::FinishSheet() {
  const auto lastColumn = static_cast<lxw_col_t>(row_.ColumnNames().size() - 1);
  Check(worksheet_autofilter(worksheet_, 0, 0, rowInSheet_ - 1, lastColumn));
}

bool WorkbookFile::AddRecord(std::string_view record) {
  bool newSheet = false;
  if (rowInSheet_ >= sheetRows_) {
    AddSheet();
    newSheet = true;
  }
  const std::span<const WorkbookCell> cells = row_.Cells(record);
  for (std::size_t column = 0; column < cells.size(); ++column) {
    const WorkbookCell& cell = cells[column];
    const auto col = static_cast<lxw_col_t>(column);
    switch (cell.kind) {
      case WorkbookCell::Kind::Empty:
        break;
      case WorkbookCell::Kind::Text:
        Check(worksheet_write_string(worksheet_, rowInSheet_, col, cell.text, nullptr));
        break;
      case WorkbookCell::Kind::Number:
        Check(worksheet_write_number(worksheet_, rowInSheet_, col, cell.number, euroFormat_));
        break;
    }
  }
  ++rowInSheet_;
  ++records_;
  return newSheet;
}

void WorkbookFile::Close() {
  FinishSheet();
  lxw_workbook* const workbook = workbook_;
  workbook_ = nullptr;
  // The library frees the workbook whatever the outcome.
  Check(workbook_close(workbook));
}

}  // namespace kalvoran
