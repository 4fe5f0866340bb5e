#include "record_writer.h"

#include "record_formatter.h"

namespace kalvoran {

RecordWriter::RecordWriter(const TZielformat& format, const ProbeResult& layout,
                           TargetRouting& routing, ConversionLog& log)
    : format_(format), layout_(layout), routing_(routing), log_(log) {}

bool RecordWriter::Write(std::string_view record) {
  if (WriteInPlace(record)) return true;
  if (FormatDataline(format_.Cent2Euro, layout_.DateiFormatLaenge, record, sHWG_, outString_) !=
      0) {
    log_.GroupNotDetermined(record);
    return false;
  }
  routing_.TargetFor(sHWG_).WriteLine(outString_, format_.sOutZeilenEnde);
  routing_.CountLine();
  ++lines_;
  return true;
}

// The group code is read before the line is made, so that the line lands
// in its own file's buffer at once, also at a change of group.
bool RecordWriter::WriteInPlace(std::string_view record) {
  const std::string_view sHWG = GroupCodeOf(layout_.DateiFormatLaenge, record);
  if (sHWG.empty()) return false;
  TargetFile& target = routing_.TargetFor(sHWG);
  char* space = target.LineSpace(MAX_LINE_LENGTH);
  if (space == nullptr) return false;
  const std::size_t length =
      FormatRecordInto(format_.Cent2Euro, layout_.DateiFormatLaenge, record, space);
  target.CommitLine(length, format_.sOutZeilenEnde);
  routing_.CountLine();
  ++lines_;
  return true;
}

}  // namespace kalvoran
