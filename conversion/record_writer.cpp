#include "record_writer.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kalvoran {
namespace {

constexpr unsigned kQuotedMarks = RECORD_SPLIT_BYTES | RECORD_LINE_BREAKS;

LineShape ShapeOf(const TZielformat& format) {
  return {format.Kodierung != TKodierung::Ansi, format.FelderQuoten};
}

unsigned ShapedMarks(LineShape shape) {
  return (shape.utf8 ? RECORD_HIGH_BYTES : 0u) | (shape.quote ? kQuotedMarks : 0u);
}

bool Shaped(LineShape shape) { return shape.utf8 || shape.quote; }

// Calls found(offset) for every byte from 0x80 on in the first width bytes
// of record (at least 16), in ascending order; sixteen at a time where SSE2
// lets it.
template <typename Found>
void ForEachHighByte(const char* record, std::size_t width, Found&& found) {
#if defined(__SSE2__)
  const auto each = [&](unsigned mask, std::size_t base) {
    for (; mask != 0; mask &= mask - 1)
      found(base + static_cast<std::size_t>(std::countr_zero(mask)));
  };
  const auto maskAt = [record](std::size_t at) {
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(record + at))));
  };
  std::size_t at = 0;
  for (; at + 16 <= width; at += 16) each(maskAt(at), at);
  // The last bytes, read with some that were seen, whose bits are dropped.
  if (at < width) each(maskAt(width - 16) >> (16 - (width - at)), at);
#else
  for (std::size_t at = 0; at < width; ++at) {
    if (static_cast<unsigned char>(record[at]) >= 0x80) found(at);
  }
#endif
}

}  // namespace

RecordWriter::RecordWriter(const TZielformat& format, const ProbeResult& layout,
                           TargetRouting& routing, ConversionLog& log)
    : format_(format),
      layout_(layout),
      routing_(routing),
      log_(log),
      complete_(CompleteRecordLayoutOf(format.Cent2Euro, layout.DateiFormatLaenge)),
      shape_(ShapeOf(format)),
      shapedMarks_(ShapedMarks(shape_)),
      splitMarks_(format.FelderQuoten ? 0u : RECORD_SPLIT_BYTES),
      lineRoom_(Shaped(shape_) ? MAX_SHAPED_LINE_LENGTH : MAX_LINE_LENGTH) {}

// Only the bytes from 0x80 on ask for more than the layout's line: that
// line, made by the fast path, has them recoded where they landed, which in
// a German description are a byte or two. Fields that need quotes are
// shaped one by one.
std::size_t RecordWriter::PlaceShaped(std::string_view record, unsigned marks, char* space) {
  if ((marks & shapedMarks_ & kQuotedMarks) != 0) {
    return PlaceShapedLine(shape_, format_.Cent2Euro, layout_.DateiFormatLaenge, record, space);
  }
  const std::size_t length = complete_.place(record.data(), space);
  std::size_t count = 0;
  ForEachHighByte(record.data(), complete_.width, [&](std::size_t at) {
    const std::int16_t offset = complete_.lineOffsets[at];
    if (offset >= 0) highOffsets_[count++] = static_cast<std::uint16_t>(offset);
  });
  return RecodeCp1252AsUtf8InPlace(space, length, std::span(highOffsets_.data(), count));
}

// The scan is coarse: a separator in a byte that no column takes, or a
// quote inside a field, is no reason.
void RecordWriter::NoteSplitColumns(std::string_view record) {
  const std::optional<std::size_t> column = ColumnSplitOnImport(layout_.DateiFormatLaenge, record);
  if (!column) return;
  if (split_.records++ == 0) {
    split_.firstRecord = lines_ + 1;
    split_.firstColumn = *column;
  }
}

bool RecordWriter::WriteThroughString(std::string_view record) {
  if (FormatDataline(format_.Cent2Euro, layout_.DateiFormatLaenge, record, sHWG_, outString_) !=
      0) {
    log_.GroupNotDetermined(record);
    return false;
  }
  if (Shaped(shape_)) {
    outString_.resize(MAX_SHAPED_LINE_LENGTH);
    outString_.resize(PlaceShapedLine(shape_, format_.Cent2Euro, layout_.DateiFormatLaenge, record,
                                      outString_.data()));
  }
  if (!format_.FelderQuoten) NoteSplitColumns(record);
  routing_.TargetFor(sHWG_).WriteLine(outString_, format_.sOutZeilenEnde);
  routing_.CountLine();
  ++lines_;
  return true;
}

}  // namespace kalvoran
