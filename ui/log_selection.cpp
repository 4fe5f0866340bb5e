/*
 * Keeps the log's selection as an anchor and a cursor, moves them for presses, double clicks and
 * drags, and cuts the selected text out of the store. Columns count UTF-16 units while the store
 * holds UTF-8, so copying turns columns into byte offsets, and word search decodes the one line it
 * needs. SelectWordAt switches later DragTo calls to whole words until PressAt ends that.
 */
#include "log_selection.h"

#include <cstring>
#include <string_view>

namespace kalvoran {
namespace {

// The byte offset in valid UTF-8 of a UTF-16 position: four-byte sequences
// are two UTF-16 units, all others one.
std::size_t ByteOffset(std::string_view utf8, int column) {
  // The first loop stops just behind the lead byte that reaches the column, the second skips the
  // rest of that character. For "a", a four-byte character and "b", column 3 stops at byte 2 and
  // moves on to 5. A column past the end gives the size.
  std::size_t offset = 0;
  for (int units = 0; units < column && offset < utf8.size(); ++offset) {
    // Plain char may be signed, and the comparison with 0xF0 would then fail for lead bytes.
    const auto byte = static_cast<unsigned char>(utf8[offset]);
    if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
  }
  while (offset < utf8.size() && (static_cast<unsigned char>(utf8[offset]) & 0xC0) == 0x80) {
    ++offset;
  }
  return offset;
}

bool IsWordCharacter(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

}  // namespace

void LogSelection::Select(Position from, Position to) {
  // Leaves byWords_ alone, so DragTo can call it again and again during a drag by words.
  anchor_ = from;
  cursor_ = to;
}

void LogSelection::PressAt(Position position, bool extend) {
  if (!extend) anchor_ = position;
  cursor_ = position;
  byWords_ = false;
}

bool LogSelection::SelectWordAt(Position position) {
  // Cleared before the check, so that a double click below the last line leaves later drags going
  // by characters.
  byWords_ = false;
  if (position.line >= LineCount()) return false;
  const auto [start, end] = WordAt(position);
  Select({position.line, start}, {position.line, end});
  byWords_ = true;
  firstWordStart_ = anchor_;
  firstWordEnd_ = cursor_;
  return true;
}

bool LogSelection::SelectLine(int line) {
  if (line >= LineCount()) return false;
  Select({line, 0}, {line, static_cast<int>(Line(line).size())});
  return true;
}

// Whole words up to the place, on whichever side of the first word the
// place is.
void LogSelection::DragTo(Position position) {
  if (!byWords_ || position.line >= LineCount()) {
    cursor_ = position;
    return;
  }
  const auto [start, end] = WordAt(position);
  // The anchor changes sides to keep the first word selected. In "one two three" with "two" chosen
  // first, dragging to column 1 selects from 7 back to 0, and to column 9 from 4 to 13.
  if (position < firstWordStart_) {
    Select(firstWordEnd_, {position.line, start});
  } else {
    Select(firstWordStart_, std::max(firstWordEnd_, Position{position.line, end}));
  }
}

QByteArray LogSelection::SelectedUtf8() const {
  const auto [from, to] = Range();
  // The end may lie below the last line, which is then taken whole. In an empty log last is -1,
  // and the check below returns before any line is read.
  const int last = std::min(to.line, LineCount() - 1);
  if (from == to || from.line > last) return {};
  // Each line's part, then the whole text sized once and filled in place.
  const auto part = [&](int index) {
    const std::string_view line = lines_.Line(static_cast<std::size_t>(index));
    const std::size_t start = index == from.line ? ByteOffset(line, from.column) : 0;
    const std::size_t end = index == to.line ? ByteOffset(line, to.column) : line.size();
    return line.substr(start, end - std::min(start, end));
  };
  // Starts with the line breaks, one fewer than the lines. The sum must match what the second loop
  // writes, as the buffer is not initialized.
  std::size_t size = static_cast<std::size_t>(last - from.line);
  for (int index = from.line; index <= last; ++index) size += part(index).size();
  QByteArray text(static_cast<qsizetype>(size), Qt::Uninitialized);
  char* out = text.data();
  for (int index = from.line; index <= last; ++index) {
    if (index != from.line) *out++ = '\n';
    const std::string_view piece = part(index);
    // An empty piece may have a null pointer, which memcpy must not get even for zero bytes.
    if (!piece.empty()) std::memcpy(out, piece.data(), piece.size());
    out += piece.size();
  }
  return text;
}

LogSelection::Position LogSelection::EndOfText() const {
  if (LineCount() == 0) return {};
  return {LineCount() - 1, static_cast<int>(Line(LineCount() - 1).size())};
}

QString LogSelection::Line(int index) const {
  const std::string_view line = lines_.Line(static_cast<std::size_t>(index));
  return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
}

// The word at a place, or the one character there when it is no word.
std::pair<int, int> LogSelection::WordAt(Position position) const {
  const QString text = Line(position.line);
  // In "foo bar", column 5 gives 4 to 7, the space at column 3 gives 3 to 4, and column 7 or
  // beyond gives the empty range 7 to 7.
  int start = std::min(position.column, static_cast<int>(text.size()));
  int end = start;
  if (start < text.size() && IsWordCharacter(text[start])) {
    while (start > 0 && IsWordCharacter(text[start - 1])) --start;
    while (end < text.size() && IsWordCharacter(text[end])) ++end;
  } else if (start < text.size()) {
    ++end;
  }
  return {start, end};
}

}  // namespace kalvoran
