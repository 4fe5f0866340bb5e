#include "workbook_target.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <utility>
#include <vector>

#include "conversion_error.h"
#include "platform/stream_watch.h"

namespace kalvoran {
namespace {

WorkbookScratch MadeScratch() {
  SystemResult<WorkbookScratch> made = WorkbookScratch::Make();
  if (!made) throw ConversionError(made.Error().message);
  return std::move(*made);
}

}  // namespace

WorkbookTarget::WorkbookTarget(FileSystem& fileSystem, std::string path,
                               std::int32_t DateiFormatLaenge, bool Cent2Euro,
                               std::int64_t sheetRows)
    : target_(fileSystem, std::move(path), lineBuffer_),
      scratch_(MadeScratch()),
      workbook_(scratch_.LibraryPath(), WorkbookTempFolder(), target_.Path(), DateiFormatLaenge,
                Cent2Euro, sheetRows) {}

namespace {

// How far the library has read a sheet's rows back: it writes the last of
// them when the assembly begins, then rewinds the file and reads it
// through, so a position counts only once it has gone back.
struct SheetWatch {
  explicit SheetWatch(std::FILE* rows) : watch(rows), furthest(watch.Position()) {}

  std::int64_t Done() {
    const std::int64_t position = watch.Position();
    if (position < 0) return 0;
    if (position < furthest) rewound = true;
    furthest = std::max(furthest, position);
    return rewound ? position : 0;
  }

  StreamWatch watch;
  std::int64_t furthest;
  bool rewound = false;
};

}  // namespace

std::int64_t WorkbookTarget::RowBytes() const {
  std::int64_t bytes = 0;
  for (std::FILE* rows : workbook_.SheetRowFiles()) {
    if (rows != nullptr) bytes += std::max<std::int64_t>(StreamWatch(rows).Position(), 0);
  }
  return bytes;
}

// Assembling a large workbook compresses all its rows and takes seconds,
// so it runs beside the front end's pending work, which shows how far it is.
bool WorkbookTarget::Assemble(RunObserver& observer, std::span<char> copyBuffer,
                              const std::function<void(double)>& progress) {
  bool stopAsked = false;
  std::vector<std::unique_ptr<SheetWatch>> sheets;
  for (std::FILE* rows : workbook_.SheetRowFiles()) {
    if (rows != nullptr) sheets.push_back(std::make_unique<SheetWatch>(rows));
  }
  std::future<void> closed = std::async(std::launch::async, [this] { workbook_.Close(); });
  while (closed.wait_for(std::chrono::milliseconds(30)) != std::future_status::ready) {
    std::int64_t done = 0;
    std::int64_t total = 0;
    for (const auto& sheet : sheets) {
      done += sheet->Done();
      total += std::max<std::int64_t>(sheet->watch.Size(), 0);
    }
    if (total > 0) progress(std::min(1.0, static_cast<double>(done) / static_cast<double>(total)));
    if (observer.Tick()) stopAsked = true;
  }
  closed.get();
  progress(1.0);

  if (const SystemResult<void> opened = scratch_.OpenAssembled(); !opened) {
    throw ConversionError(opened.Error().message);
  }
  while (true) {
    const SystemResult<std::size_t> read = scratch_.Read(copyBuffer.data(), copyBuffer.size());
    if (!read) throw ConversionError(std::string(STREAM_READ_ERROR));
    if (*read == 0) break;
    // No line end: an empty one that still points somewhere, as the copy
    // of its bytes wants.
    target_.WriteLine({copyBuffer.data(), *read}, std::string_view(""));
  }
  target_.Flush();
  return stopAsked;
}

}  // namespace kalvoran
