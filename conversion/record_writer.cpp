#include "record_writer.h"

namespace kalvoran {
namespace {

// The shaped scan reports CR and LF as bytes that split, since both need
// quotes.
constexpr unsigned kQuotedMarks = RECORD_SPLIT_BYTES;

LineShape ShapeOf(const TZielformat& format) {
  return {format.Kodierung != TKodierung::Ansi, format.FelderQuoten};
}

unsigned ShapedMarks(LineShape shape) {
  return (shape.utf8 ? RECORD_HIGH_BYTES : 0u) | (shape.quote ? kQuotedMarks : 0u);
}

bool Shaped(LineShape shape) { return shape.utf8 || shape.quote; }

}  // namespace

RecordWriter::RecordWriter(const TZielformat& format, const ProbeResult& layout, InputFile& input,
                           TargetRouting& routing, ConversionLog& log)
    : format_(format),
      layout_(layout),
      input_(input),
      routing_(routing),
      log_(log),
      complete_(
          CompleteRecordLayoutOf(format.Cent2Euro, layout.DateiFormatLaenge, ShapeOf(format))),
      scan_(RecordScanOfThisProcessor(layout.DateiFormatLaenge)),
      shape_(ShapeOf(format)),
      shapedMarks_(ShapedMarks(shape_)),
      splitMarks_(format.FelderQuoten ? 0u : RECORD_SPLIT_BYTES),
      lineRoom_(Shaped(shape_) ? MAX_SHAPED_LINE_LENGTH : MAX_LINE_LENGTH) {
  // Only the plain scan can be spared, and only for the warning.
  if (shapedMarks_ == 0 && splitMarks_ != 0) input.LookAheadFor(ReadAhead::Look::SplitBytes);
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
