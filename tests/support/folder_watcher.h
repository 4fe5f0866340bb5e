/*
 * Records inotify events for the entries directly inside one folder, so a test can check what
 * other programs would have noticed. The constructor starts the watch and the kernel queues events
 * from then on; TakeEvents empties that queue and groups it by name. Check Watching first, since a
 * failed setup yields just an empty map.
 */
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace kalvoran::testing {

// What a program that watches a folder sees (inotify), from its creation.
class FolderWatcher final {
 public:
  FolderWatcher(const std::filesystem::path& folder, std::uint32_t events)
      : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    watching_ = fd_ >= 0 && ::inotify_add_watch(fd_, folder.c_str(), events) >= 0;
  }
  ~FolderWatcher() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderWatcher(const FolderWatcher&) = delete;
  FolderWatcher& operator=(const FolderWatcher&) = delete;

  bool Watching() const { return watching_; }

  // The events of each name since the last call, without IN_ISDIR.
  std::map<std::string, std::vector<std::uint32_t>> TakeEvents() const {
    std::map<std::string, std::vector<std::uint32_t>> seen;
    alignas(inotify_event) char events[64 * 1024];
    // The descriptor is non-blocking, so an empty queue makes read fail and ends the loop.
    for (ssize_t got; (got = ::read(fd_, events, sizeof events)) > 0;) {
      for (char* at = events; at < events + got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        // Events without a name concern the folder itself and are skipped.
        if (event->len > 0) seen[event->name].push_back(event->mask & ~IN_ISDIR);
        at += sizeof(inotify_event) + event->len;
      }
    }
    return seen;
  }

 private:
  int fd_;
  bool watching_ = false;
};

}  // namespace kalvoran::testing
