#include "workbook_row.h"

#include <algorithm>

#include "cp1252.h"

namespace kalvoran {
namespace {

std::string_view Cut(std::string_view record, const RecordField& field) {
  const std::size_t offset = field.start - 1;
  if (offset >= record.size()) return {};
  return record.substr(offset, field.length);
}

std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// A spreadsheet reads _xHHHH_ in a text as the character HHHH; text that
// looks like one keeps its underscore written that way.
bool LooksLikeEscape(std::string_view text) {
  return text.size() >= 7 && text[0] == '_' && (text[1] == 'x' || text[1] == 'X') &&
         std::all_of(text.begin() + 2, text.begin() + 6, IsHexDigit) && text[6] == '_';
}

std::vector<std::string> NamesOf(std::string_view header) {
  std::vector<std::string> names;
  std::size_t begin = 0;
  while (true) {
    const std::size_t end = header.find(';', begin);
    std::string name;
    AppendCp1252AsUtf8(name, header.substr(begin, end - begin));
    names.push_back(std::move(name));
    if (end == std::string_view::npos) return names;
    begin = end + 1;
  }
}

}  // namespace

WorkbookRow::WorkbookRow(std::int32_t DateiFormatLaenge, bool Cent2Euro)
    : fields_(RecordFieldsOf(DateiFormatLaenge)),
      cent2Euro_(Cent2Euro && DateiFormatLaenge == PD_2009_WIDTH),
      columnNames_(NamesOf(DateiFormatLaenge == PD_2009_WIDTH ? PD_2009_HEADER : PD_2012_HEADER)),
      textAt_(fields_.size()),
      cells_(fields_.size()) {
  columnNames_.resize(fields_.size());
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    // Two more for the filter's button beside the name.
    const std::size_t characters = std::max(fields_[i].length, columnNames_[i].size()) + 2;
    columnWidths_.push_back(static_cast<double>(characters));
  }
}

std::span<const WorkbookCell> WorkbookRow::Cells(std::string_view record) {
  text_.clear();
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    const RecordField& field = fields_[i];
    WorkbookCell& cell = cells_[i];
    std::string_view value = Cut(record, field);
    if (field.amount && cent2Euro_ && !TrimBlanks(value).empty()) {
      const std::string_view digits = TrimBlanks(value);
      if (AllDigits(digits)) {
        std::int64_t cents = 0;
        for (const char c : digits) cents = cents * 10 + (c - '0');
        cell.kind = WorkbookCell::Kind::Number;
        cell.number = static_cast<double>(cents) / 100;
        continue;
      }
      // As the semicolon file holds it: a comma before the last two.
      const std::size_t split = value.size() < 2 ? 0 : value.size() - 2;
      amount_.assign(value.substr(0, split)).append(",").append(value.substr(split));
      value = amount_;
    }
    value = TrimBlanks(value);
    if (value.empty()) {
      cell.kind = WorkbookCell::Kind::Empty;
      continue;
    }
    cell.kind = WorkbookCell::Kind::Text;
    textAt_[i] = text_.size();
    AppendText(value);
    text_.push_back('\0');
  }
  // The texts are in place now; their addresses no longer move.
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (cells_[i].kind == WorkbookCell::Kind::Text) cells_[i].text = text_.data() + textAt_[i];
  }
  return cells_;
}

// NUL cannot stand in a text of the sheet, so it is written as the escape
// the spreadsheet reads back as NUL; the library escapes the other control
// characters itself.
void WorkbookRow::AppendText(std::string_view bytes) {
  std::size_t plain = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c != '\0' && !(c == '_' && LooksLikeEscape(bytes.substr(i)))) continue;
    AppendCp1252AsUtf8(text_, bytes.substr(plain, i - plain));
    text_.append(c == '\0' ? "_x0000_" : "_x005F_");
    plain = i + 1;
  }
  AppendCp1252AsUtf8(text_, bytes.substr(plain));
}

}  // namespace kalvoran
