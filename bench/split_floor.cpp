// The floor of a split run, for the benchmarks to measure kalvoran-run
// against: the same group files, byte for byte, written by the plainest
// program that can write them. One thread reads the input in 1 MiB blocks,
// formats each record with the project's own formatter into its group's
// 64 KiB buffer and writes a buffer whenever it is full, so the group files
// get their bytes in 64 KiB pieces interleaved as the records come. No log,
// no checks of the names, no staging: files are created in place.
//   split_floor INPUT TARGET_FOLDER
// PD 2012 or PD 2009 records with CR LF, written with CR LF and ".csv"
// (the driver's defaults with --split), cents kept.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "record_formatter.h"

namespace {

using namespace kalvoran;

constexpr std::size_t kBlock = std::size_t{1} << 20;
constexpr std::size_t kShare = 64 * 1024;
constexpr std::size_t kLineRoom = MAX_LINE_LENGTH + 2;

bool WriteWhole(int fd, const char* data, std::size_t count) {
  while (count > 0) {
    const ssize_t written = ::write(fd, data, count);
    if (written <= 0) return false;
    data += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

struct Group {
  int fd = -1;
  std::unique_ptr<char[]> buffer{new char[kShare]};
  std::size_t used = 0;
};

std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: split_floor INPUT TARGET_FOLDER\n", stderr);
    return 2;
  }
  const std::string input = argv[1];
  const std::string prefix = std::string(argv[2]) + "/" + BaseName(input) + "_";
  const int in = ::open(input.c_str(), O_RDONLY);
  if (in < 0) {
    std::perror(input.c_str());
    return 1;
  }

  // The layout from the first record's line end.
  std::vector<char> block(kBlock + kLineRoom);
  ssize_t got = ::read(in, block.data(), kBlock);
  if (got <= 0) return 1;
  std::int32_t width = 0;
  if (got > PD_2012_WIDTH && block[PD_2012_WIDTH] == '\r') width = PD_2012_WIDTH;
  if (got > PD_2009_WIDTH && block[PD_2009_WIDTH] == '\r') width = PD_2009_WIDTH;
  if (width == 0) {
    std::fputs("split_floor: neither PD 2012 nor PD 2009 with CR LF\n", stderr);
    return 1;
  }
  const CompleteRecordLayout layout = CompleteRecordLayoutOf(false, width);
  const std::string_view header = width == PD_2012_WIDTH ? PD_2012_HEADER : PD_2009_HEADER;
  const std::size_t record = static_cast<std::size_t>(width) + 2;

  std::vector<std::unique_ptr<Group>> groups(1 << 16);
  std::vector<Group*> opened;
  std::size_t held = static_cast<std::size_t>(got);
  for (;;) {
    std::size_t at = 0;
    for (; held - at >= record; at += record) {
      const char* data = block.data() + at;
      const auto code =
          static_cast<std::size_t>(static_cast<unsigned char>(data[layout.groupCodeOffset]) << 8 |
                                   static_cast<unsigned char>(data[layout.groupCodeOffset + 1]));
      std::unique_ptr<Group>& group = groups[code];
      if (!group) {
        group = std::make_unique<Group>();
        const std::string name =
            prefix + std::string(data + layout.groupCodeOffset, GROUP_CODE_LENGTH) + ".csv";
        group->fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (group->fd < 0) {
          std::perror(name.c_str());
          return 1;
        }
        std::memcpy(group->buffer.get(), header.data(), header.size());
        std::memcpy(group->buffer.get() + header.size(), "\r\n", 2);
        group->used = header.size() + 2;
        opened.push_back(group.get());
      }
      if (kShare - group->used < kLineRoom) {
        if (!WriteWhole(group->fd, group->buffer.get(), group->used)) return 1;
        group->used = 0;
      }
      char* line = group->buffer.get() + group->used;
      const std::size_t length = layout.place(data, line);
      line[length] = '\r';
      line[length + 1] = '\n';
      group->used += length + 2;
    }
    std::memmove(block.data(), block.data() + at, held - at);
    held -= at;
    got = ::read(in, block.data() + held, kBlock);
    if (got < 0) return 1;
    if (got == 0) break;
    held += static_cast<std::size_t>(got);
  }
  for (Group* group : opened) {
    if (!WriteWhole(group->fd, group->buffer.get(), group->used) || ::close(group->fd) != 0)
      return 1;
  }
  return ::close(in) == 0 ? 0 : 1;
}
