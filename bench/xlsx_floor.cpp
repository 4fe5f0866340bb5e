// The least a program does to put a price file's cells into a workbook with
// libxlsxwriter, as a floor for kalvoran-run --suffix xlsx: the same sheet
// (constant-memory mode, a bold frozen header with a filter, the column
// widths), every field trimmed and written as a text cell, and nothing else:
// no staging, no checks of the input, no log, no progress.
//   xlsx_floor pd2012|pd2009 INPUT OUTPUT.xlsx
#include <xlsxwriter.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "record_formatter.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: xlsx_floor pd2012|pd2009 INPUT OUTPUT.xlsx\n", stderr);
    return 2;
  }
  const std::int32_t width =
      std::string_view(argv[1]) == "pd2009" ? kalvoran::PD_2009_WIDTH : kalvoran::PD_2012_WIDTH;
  const std::string_view header =
      width == kalvoran::PD_2009_WIDTH ? kalvoran::PD_2009_HEADER : kalvoran::PD_2012_HEADER;
  const auto fields = kalvoran::RecordFieldsOf(width);
  std::FILE* input = std::fopen(argv[2], "rb");
  if (input == nullptr) return 1;

  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  lxw_workbook* workbook = workbook_new_opt(argv[3], &options);
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Preise");
  lxw_format* bold = workbook_add_format(workbook);
  format_set_bold(bold);
  // The header is ASCII but for PD 2012's umlauts, which are written as
  // they come: the floor does not convert text.
  std::size_t begin = 0;
  for (lxw_col_t column = 0; column < fields.size(); ++column) {
    const std::size_t end = header.find(';', begin);
    const std::string name(header.substr(begin, end - begin));
    worksheet_set_column(sheet, column, column, static_cast<double>(fields[column].length + 2),
                         nullptr);
    worksheet_write_string(sheet, 0, column, name.c_str(), bold);
    begin = end + 1;
  }
  worksheet_freeze_panes(sheet, 1, 0);

  std::vector<char> record(static_cast<std::size_t>(width) + 2);
  std::string cell;
  lxw_row_t row = 1;
  while (std::fread(record.data(), 1, record.size(), input) == record.size()) {
    for (lxw_col_t column = 0; column < fields.size(); ++column) {
      std::string_view value(record.data() + fields[column].start - 1, fields[column].length);
      const std::size_t first = value.find_first_not_of(' ');
      if (first == std::string_view::npos) continue;
      value = value.substr(first, value.find_last_not_of(' ') - first + 1);
      cell.assign(value);
      worksheet_write_string(sheet, row, column, cell.c_str(), nullptr);
    }
    ++row;
  }
  worksheet_autofilter(sheet, 0, 0, row - 1, static_cast<lxw_col_t>(fields.size() - 1));
  std::fclose(input);
  return workbook_close(workbook) == LXW_NO_ERROR ? 0 : 1;
}
