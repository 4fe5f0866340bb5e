#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "record_formatter.h"

namespace kalvoran {

// One cell of a workbook row.
struct WorkbookCell {
  enum class Kind { Empty, Text, Number };
  Kind kind = Kind::Empty;
  const char* text = nullptr;  // UTF-8, NUL-ended, for Text
  double number = 0;           // euros, for Number
};

// Cuts records into the cells of their workbook rows. Every field becomes a
// text cell without the blanks at both its ends, so that article numbers,
// EANs and codes keep their leading zeros; an all-blank field an empty cell.
// With Cent2Euro an amount of digits only becomes a number of euros, and any
// other amount stays text as the semicolon file would hold it.
class WorkbookRow final {
 public:
  WorkbookRow(std::int32_t DateiFormatLaenge, bool Cent2Euro);

  // The cells of a record (its line end may follow it), valid until the
  // next call; a record cut short gives cut or empty cells.
  std::span<const WorkbookCell> Cells(std::string_view record);

  // The column names of the layout, UTF-8.
  const std::vector<std::string>& ColumnNames() const { return columnNames_; }
  // A width per column that shows a full field and the column's name.
  const std::vector<double>& ColumnWidths() const { return columnWidths_; }

 private:
  void AppendText(std::string_view bytes);

  std::span<const RecordField> fields_;
  bool cent2Euro_;
  std::vector<std::string> columnNames_;
  std::vector<double> columnWidths_;
  std::string text_;  // the texts of one row, each NUL-ended
  std::vector<std::size_t> textAt_;
  std::vector<WorkbookCell> cells_;
  std::string amount_;  // an amount with its decimal comma
};

}  // namespace kalvoran
