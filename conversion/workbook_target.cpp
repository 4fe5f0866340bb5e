#include "workbook_target.h"

#include <chrono>
#include <future>
#include <utility>

#include "conversion_error.h"

namespace kalvoran {

WorkbookTarget::WorkbookTarget(FileSystem& fileSystem, std::string path,
                               std::int32_t DateiFormatLaenge, bool Cent2Euro,
                               std::int64_t sheetRows)
    : target_(fileSystem, std::move(path), lineBuffer_),
      workbook_(scratch_.LibraryPath(), WorkbookTempFolder(), target_.Path(), DateiFormatLaenge,
                Cent2Euro, sheetRows) {}

// Assembling a large workbook compresses all its rows and takes seconds,
// so it runs beside the window's messages.
void WorkbookTarget::Assemble(ConversionHost& host, std::span<char> copyBuffer) {
  std::future<void> closed = std::async(std::launch::async, [this] { workbook_.Close(); });
  while (closed.wait_for(std::chrono::milliseconds(30)) != std::future_status::ready) {
    host.ProcessPendingMessages();
  }
  closed.get();

  scratch_.OpenAssembled();
  while (true) {
    const std::int64_t read = scratch_.Read(copyBuffer.data(), copyBuffer.size());
    if (read < 0) throw ConversionError(std::string(STREAM_READ_ERROR));
    if (read == 0) break;
    target_.WriteLine({copyBuffer.data(), static_cast<std::size_t>(read)}, {});
  }
  target_.Flush();
}

}  // namespace kalvoran
