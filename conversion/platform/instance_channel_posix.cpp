/*
 * Gives one process a named Unix socket on which later starts hand it their paths. Listen takes a
 * lock file, binds the socket and starts a thread that serves one peer at a time: it checks the
 * peer's user, collects bytes until DecodeHandOver finds a whole message, passes the paths to the
 * receiver and answers with one byte. HandOver is the other end of that exchange. Both ends must
 * use the same name, which WindowInstanceName builds from a private folder and the display.
 */
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

#include "hand_over_message.h"
#include "instance_channel.h"

namespace kalvoran {
namespace {

using Clock = std::chrono::steady_clock;
// A peer gets this long for its whole message, and a start as long for the
// window's answer: neither side waits forever for the other.
constexpr auto kServeTime = std::chrono::seconds(3);
constexpr int kAnswerSeconds = 8;

// Owns one descriptor, with -1 for none. Moving leaves -1 behind, so a descriptor is closed once;
// the declared move constructor also rules out copies.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Refuses a name that would leave no room for the closing zero, which the memset supplies: with
// the 108 bytes of sun_path on Linux, 107 is the longest name.
bool SocketAddress(const std::string& name, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (name.empty() || name.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, name.data(), name.size());
  return true;
}

// The kernel supplies these credentials, not the peer's message. Both ends ask, so neither paths
// nor answers pass between different users.
bool PeerIsThisUser(int socket) {
  ucred peer{};
  socklen_t length = sizeof peer;
  return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
         peer.uid == ::geteuid();
}

void SetTimeouts(int socket, std::chrono::milliseconds time) {
  timeval limit{};
  // 1500 ms becomes 1 s and 500000 µs; tv_usec must stay below a million.
  limit.tv_sec = static_cast<time_t>(time.count() / 1000);
  limit.tv_usec = static_cast<suseconds_t>((time.count() % 1000) * 1000);
  ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

// send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer into an
// error instead of a SIGPIPE that would end the process; a timeout also returns false.
bool SendAll(int socket, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t sent = ::send(socket, data, size, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

class PosixListener final : public InstanceListener {
 public:
  PosixListener(std::string name, Descriptor lock, Descriptor listening, Descriptor wakeRead,
                Descriptor wakeWrite, Receiver receive)
      : name_(std::move(name)),
        lock_(std::move(lock)),
        listening_(std::move(listening)),
        wakeRead_(std::move(wakeRead)),
        wakeWrite_(std::move(wakeWrite)),
        receive_(std::move(receive)),
        thread_([this] { Serve(); }) {}

  // The socket goes before the lock: whoever takes the lock next finds the
  // name free.
  ~PosixListener() override {
    // The byte wakes poll but not a recv or a receiver at work, so join can wait for the current
    // peer. The listener must not be destroyed from inside the receiver, which runs on the thread
    // being joined.
    const char stop = 0;
    while (::write(wakeWrite_.get(), &stop, 1) < 0 && errno == EINTR) {
    }
    thread_.join();
    ::unlink(name_.c_str());
  }

 private:
  void Serve() {
    for (;;) {
      pollfd watched[2] = {{listening_.get(), POLLIN, 0}, {wakeRead_.get(), POLLIN, 0}};
      if (::poll(watched, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // The wake pipe is looked at first, so a stop wins over a peer that is already waiting.
      if (watched[1].revents != 0) return;
      if (watched[0].revents == 0) continue;
      const Descriptor peer(::accept4(listening_.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (peer.valid()) ServeOne(peer.get());
    }
  }

  void ServeOne(int peer) {
    if (!PeerIsThisUser(peer)) return;
    // The socket timeout limits a single recv; the deadline stops a peer that sends byte by byte
    // from renewing it without end.
    const Clock::time_point deadline = Clock::now() + kServeTime;
    SetTimeouts(peer, std::chrono::duration_cast<std::chrono::milliseconds>(kServeTime));
    std::string message;
    char buffer[65536];
    while (Clock::now() < deadline) {
      const ssize_t got = ::recv(peer, buffer, sizeof buffer, 0);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return;
      message.append(buffer, static_cast<std::size_t>(got));
      // Decoding starts again from the first byte after each piece, since a message may arrive in
      // several. A peer that closes early or sends an invalid message gets no answer.
      HandOverDecoding decoded = DecodeHandOver(message);
      if (decoded.state == HandOverDecoding::State::Invalid) return;
      if (decoded.state == HandOverDecoding::State::Complete) {
        const char answer =
            receive_(std::move(decoded.paths)) ? HAND_OVER_TAKEN : HAND_OVER_REFUSED;
        SendAll(peer, &answer, 1);
        return;
      }
    }
  }

  // thread_ has to stay the last member: Serve starts during construction and uses the members
  // above it.
  std::string name_;
  Descriptor lock_;
  Descriptor listening_;
  Descriptor wakeRead_;
  Descriptor wakeWrite_;
  Receiver receive_;
  std::thread thread_;
};

// A folder of the user's alone, or nothing.
bool IsPrivateFolder(const std::string& folder) {
  // lstat does not follow a symbolic link, so a link to a folder is refused too. The mode must
  // give group and others nothing: 0700 passes, 0750 leaves 050 and fails.
  struct stat info {};
  return !folder.empty() && folder.front() == '/' && ::lstat(folder.c_str(), &info) == 0 &&
         S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

std::string PrivateFolder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && IsPrivateFolder(runtime)) {
    return runtime;
  }
  const char* temporary = std::getenv("TMPDIR");
  std::string folder = temporary && *temporary == '/' ? temporary : "/tmp";
  // For user 1000 this gives /tmp/kalvoran-1000. The result of mkdir is not needed, as the folder
  // usually exists after the first start; the check below decides either way.
  folder += "/kalvoran-" + std::to_string(::geteuid());
  ::mkdir(folder.c_str(), 0700);
  return IsPrivateFolder(folder) ? folder : std::string();
}

// ":0" and ":0.0" are the same display; the name keeps what may be in a
// file name.
std::string DisplayPart() {
  if (const char* wayland = std::getenv("WAYLAND_DISPLAY"); wayland && *wayland) {
    return std::string("wayland-") + wayland;
  }
  const char* x11 = std::getenv("DISPLAY");
  if (!x11 || !*x11) return "none";
  std::string display(x11);
  // The dot is searched from the last colon on, so dots in a host name stay: "pc.lan:0.0" loses
  // ".0" and becomes "x11-pc.lan_0".
  const std::size_t colon = display.rfind(':');
  const std::size_t dot = display.find('.', colon == std::string::npos ? 0 : colon);
  if (colon != std::string::npos && dot != std::string::npos) display.erase(dot);
  std::string part = "x11-";
  for (const char c : display) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '-';
    part.push_back(plain ? c : '_');
  }
  return part;
}

}  // namespace

std::unique_ptr<InstanceListener> InstanceListener::Listen(const std::string& name,
                                                           Receiver receive) {
  sockaddr_un address{};
  if (!SocketAddress(name, address)) return nullptr;
  // Whoever holds the lock is the window; the system lets go of it when the
  // process ends, so a socket left by a crash is simply replaced.
  Descriptor lock(
      ::open((name + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  // The lock comes before the unlink, or a second start would remove the socket of a living
  // window. LOCK_NB makes that start return at once. The lock file itself is not deleted, so later
  // starts lock the same file.
  if (!lock.valid() || ::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) return nullptr;
  ::unlink(name.c_str());
  Descriptor listening(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!listening.valid() ||
      ::bind(listening.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return nullptr;
  }
  // Connections are refused until listen, so the mode is already narrowed when the first peer can
  // get in.
  if (::chmod(name.c_str(), 0600) != 0 || ::listen(listening.get(), 16) != 0) {
    ::unlink(name.c_str());
    return nullptr;
  }
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC) != 0) {
    ::unlink(name.c_str());
    return nullptr;
  }
  return std::make_unique<PosixListener>(name, std::move(lock), std::move(listening),
                                         Descriptor(wake[0]), Descriptor(wake[1]),
                                         std::move(receive));
}

HandOverResult HandOver(const std::string& name, const std::vector<std::string>& paths) {
  sockaddr_un address{};
  if (!SocketAddress(name, address)) return HandOverResult::NoWindow;
  const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket.valid()) return HandOverResult::Failed;
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // No socket file, or one that nobody listens on, means there is no window; other errors do not
    // prove that.
    return errno == ENOENT || errno == ECONNREFUSED ? HandOverResult::NoWindow
                                                    : HandOverResult::Failed;
  }
  if (!PeerIsThisUser(socket.get())) return HandOverResult::Failed;
  SetTimeouts(socket.get(), std::chrono::seconds(kAnswerSeconds));
  const std::string message = EncodeHandOver(paths);
  if (!SendAll(socket.get(), message.data(), message.size())) return HandOverResult::Failed;
  char answer = 0;
  ssize_t got;
  do {
    got = ::recv(socket.get(), &answer, 1, 0);
  } while (got < 0 && errno == EINTR);
  // Zero bytes mean that the window closed the connection without an answer.
  if (got != 1) return HandOverResult::Failed;
  if (answer == HAND_OVER_REFUSED) return HandOverResult::Refused;
  return answer == HAND_OVER_TAKEN ? HandOverResult::Taken : HandOverResult::Failed;
}

// Empty when no private folder is found; Listen then returns null and HandOver reports NoWindow.
std::string WindowInstanceName() {
  const std::string folder = PrivateFolder();
  return folder.empty() ? std::string() : folder + "/kalvoran-window-" + DisplayPart();
}

}  // namespace kalvoran
