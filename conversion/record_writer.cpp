/*
 * Looks up the direct formatting path once per input and formats the remaining records through
 * reused strings.
 */
#include "record_writer.h"

namespace kalvoran {

RecordWriter::RecordWriter(const TZielformat& format, const ProbeResult& layout,
                           TargetRouting& routing, ConversionLog& log)
    : format_(format),
      layout_(layout),
      routing_(routing),
      log_(log),
      complete_(CompleteRecordLayoutOf(format.Cent2Euro, layout.DateiFormatLaenge)) {}

bool RecordWriter::WriteThroughString(std::string_view record) {
  if (FormatDataline(format_.Cent2Euro, layout_.DateiFormatLaenge, record, sHWG_, outString_) !=
      0) {
    log_.GroupNotDetermined(record);
    return false;
  }
  // The formatter has just set sHWG_ from this record, so the target can be chosen only after it
  // succeeds.
  routing_.TargetFor(sHWG_).WriteLine(outString_, format_.sOutZeilenEnde);
  routing_.CountLine();
  ++lines_;
  return true;
}

}  // namespace kalvoran
