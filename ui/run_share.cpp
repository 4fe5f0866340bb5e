/*
 * Measures a run by bytes. The constructor adds the sizes up into before_ and total_, and Of adds
 * what is done of the current file to the bytes before it. If the total is 0 or the file has no
 * entry in sizes_, Of counts files through RunShareOf instead.
 */
#include "run_share.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "platform/file_system_path.h"

namespace kalvoran {

RunShareMeter::RunShareMeter(std::vector<std::int64_t> sizes) : sizes_(std::move(sizes)) {
  before_.reserve(sizes_.size());
  // Sizes of 100, 0 and 50 give 0, 100 and 100 in before_ and 150 in total_.
  for (const std::int64_t size : sizes_) {
    before_.push_back(total_);
    total_ += static_cast<std::uint64_t>(std::max<std::int64_t>(size, 0));
  }
}

std::vector<std::int64_t> RunShareMeter::SizesOf(const NativePaths& paths) {
  std::vector<std::int64_t> sizes;
  sizes.reserve(paths.size());
  for (const std::string& path : paths) {
    const std::filesystem::path name = FileSystemPath(path);
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(name, error);
    std::int64_t size = 0;
    if (!error && std::filesystem::is_regular_file(status)) {
      const std::uintmax_t bytes = std::filesystem::file_size(name, error);
      if (!error) size = static_cast<std::int64_t>(bytes);
    }
    // Pushed after a failure too, so that each size keeps the index of its path.
    sizes.push_back(size);
  }
  return sizes;
}

RunShare RunShareMeter::Of(const RunProgress& progress) {
  RunShare share;
  const std::size_t index = progress.file > 0 ? progress.file - 1 : 0;
  if (total_ > 0 && index < sizes_.size()) {
    const std::int64_t size = std::max<std::int64_t>(sizes_[index], 0);
    // Held within the size taken at the start, so a file that has grown cannot count into the next
    // one's bytes.
    const std::int64_t current =
        progress.file > 0 ? std::clamp<std::int64_t>(progress.fileBytesDone, 0, size) : 0;
    share = {before_[index] + static_cast<std::uint64_t>(current), total_};
  } else {
    share = RunShareOf(progress);
  }
  // A share of the same kind as before never goes below it.
  if (share.total == shown_.total) share.done = std::max(share.done, shown_.done);
  shown_ = share;
  return share;
}

int RunPercent(const RunShare& share) {
  if (share.total == 0) return -1;
  const std::uint64_t done = std::min(share.done, share.total);
  // Through a double past 2^64 / 100 bytes: no run comes near it, but the
  // product must not wrap.
  if (done > UINT64_MAX / 100) {
    return static_cast<int>(static_cast<double>(done) * 100 / static_cast<double>(share.total));
  }
  return static_cast<int>(done * 100 / share.total);
}

}  // namespace kalvoran
