/*
 * Gives one process a named pipe on which later starts hand it their paths. Listen creates the
 * pipe's single instance and a thread that connects, serves and disconnects one client after
 * another, passing decoded paths to the receiver and answering with one byte. HandOver is the
 * client end and waits its turn while the pipe is busy. Both ends compare the other process's user
 * with their own before any path is sent or read. Transfers are overlapped, so that each can end
 * at a deadline or, in the listener, at the stop event.
 */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, which they need.
#include <sddl.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "hand_over_message.h"
#include "instance_channel.h"

namespace kalvoran {
namespace {

using Clock = std::chrono::steady_clock;
// A peer gets this long for its whole message, and a start as long for the
// window's answer: neither side waits forever for the other.
constexpr auto kServeTime = std::chrono::seconds(3);
constexpr auto kAnswerTime = std::chrono::seconds(8);

// Owns one handle. Both null and INVALID_HANDLE_VALUE count as none, because CreateEventW reports
// failure with the first and CreateFileW with the second.
class Handle {
 public:
  explicit Handle(HANDLE handle = nullptr) : handle_(handle) {}
  ~Handle() {
    if (valid()) ::CloseHandle(handle_);
  }
  Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Handle& operator=(Handle&&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

std::wstring Wide(const std::string& utf8) {
  // The first call only measures. As the length is passed in, no closing zero is counted or
  // written.
  const int size =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

// The user a process runs as, as the bytes of its SID; empty when the
// system does not say.
std::vector<unsigned char> ProcessUser(HANDLE process) {
  HANDLE rawToken = nullptr;
  if (!::OpenProcessToken(process, TOKEN_QUERY, &rawToken)) return {};
  const Handle token(rawToken);
  DWORD size = 0;
  ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  // The call above has no buffer and is there to fill in size, which stays 0 if even that fails.
  std::vector<unsigned char> buffer(size);
  if (size == 0 || !::GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) {
    return {};
  }
  // The SID lies inside buffer, so its bytes are copied out before buffer goes.
  const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
  const DWORD length = ::GetLengthSid(sid);
  const auto* bytes = static_cast<const unsigned char*>(sid);
  return {bytes, bytes + length};
}

std::vector<unsigned char> ThisUser() { return ProcessUser(::GetCurrentProcess()); }

bool ProcessIsThisUser(ULONG processId) {
  const Handle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (!process.valid()) return false;
  const std::vector<unsigned char> user = ProcessUser(process.get());
  // Without the check for empty, two failed queries would compare as the same user.
  return !user.empty() && user == ThisUser();
}

std::wstring ThisUserText() {
  std::vector<unsigned char> user = ThisUser();
  wchar_t* text = nullptr;
  if (user.empty() || !::ConvertSidToStringSidW(user.data(), &text)) return {};
  std::wstring result(text);
  ::LocalFree(text);
  return result;
}

DWORD MillisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  // A passed deadline must give 0: a negative count cast to DWORD would be a huge wait, and -1
  // would be INFINITE.
  return left.count() > 0 ? static_cast<DWORD>(left.count()) : 0;
}

// One overlapped transfer, waited for until the deadline or until stop is
// set; false when it did not complete (the transfer is cancelled then).
bool Finish(HANDLE pipe, OVERLAPPED& overlapped, BOOL started, HANDLE stop,
            Clock::time_point deadline, DWORD& transferred) {
  // A transfer that completes at once sets its event too, so it takes the same path as a pending
  // one.
  if (!started && ::GetLastError() != ERROR_IO_PENDING) return false;
  const HANDLE events[2] = {overlapped.hEvent, stop};
  const DWORD count = stop ? 2 : 1;
  // With both events set, the lower index is reported, so a finished transfer wins over stop.
  // Otherwise the transfer is cancelled and then waited for, because the system may use the
  // OVERLAPPED and the buffer until it has ended, and both belong to callers about to return.
  if (::WaitForMultipleObjects(count, events, FALSE, MillisecondsUntil(deadline)) !=
      WAIT_OBJECT_0) {
    ::CancelIo(pipe);
    ::GetOverlappedResult(pipe, &overlapped, &transferred, TRUE);
    return false;
  }
  return ::GetOverlappedResult(pipe, &overlapped, &transferred, FALSE) != 0;
}

enum class Direction { Read, Write };

// Each transfer gets its own event and OVERLAPPED, which live until Finish returns. The byte count
// comes from Finish, so the calls below pass null for it. A null stop leaves only the deadline.
bool Transfer(HANDLE pipe, Direction direction, char* data, DWORD size, HANDLE stop,
              Clock::time_point deadline, DWORD& transferred) {
  const Handle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!event.valid()) return false;
  OVERLAPPED overlapped{};
  overlapped.hEvent = event.get();
  const BOOL started = direction == Direction::Write
                           ? ::WriteFile(pipe, data, size, nullptr, &overlapped)
                           : ::ReadFile(pipe, data, size, nullptr, &overlapped);
  return Finish(pipe, overlapped, started, stop, deadline, transferred);
}

bool WriteAll(HANDLE pipe, const std::string& bytes, HANDLE stop, Clock::time_point deadline) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    // Pieces of at most 1 MiB keep the size within a DWORD: 2.5 MiB goes out as 1, 1 and 0.5 MiB,
    // or more pieces if a write takes less.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
    if (!Transfer(pipe, Direction::Write, const_cast<char*>(bytes.data() + done), chunk, stop,
                  deadline, written) ||
        written == 0) {
      return false;
    }
    done += written;
  }
  return true;
}

// One instance of the pipe only, so that nobody else can open a second one
// under the name while the window lives; only this user may open it, and
// only from this machine.
HANDLE CreatePipe(const std::wstring& name) {
  const std::wstring user = ThisUserText();
  if (user.empty()) return INVALID_HANDLE_VALUE;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  // A protected access list with a single entry: full access for this user's SID. Whoever is not
  // listed gets none.
  const std::wstring access = L"D:P(A;;GA;;;" + user + L")";
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(access.c_str(), SDDL_REVISION_1,
                                                              &descriptor, nullptr)) {
    return INVALID_HANDLE_VALUE;
  }
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  // FILE_FLAG_FIRST_PIPE_INSTANCE makes this fail when the name already exists, which is how a
  // second window learns that it is not the first.
  const HANDLE pipe = ::CreateNamedPipeW(
      name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 65536, 65536,
      0, &attributes);
  ::LocalFree(descriptor);
  return pipe;
}

class PipeListener final : public InstanceListener {
 public:
  PipeListener(Handle pipe, Handle stop, Receiver receive)
      : pipe_(std::move(pipe)),
        stop_(std::move(stop)),
        receive_(std::move(receive)),
        thread_([this] { Serve(); }) {}

  ~PipeListener() override {
    ::SetEvent(stop_.get());
    // The stop event is manual-reset and stays set, so each later wait sees it as well. It cuts
    // transfers short but not a running receiver, and the receiver must not destroy the listener,
    // as it runs on this thread.
    thread_.join();
  }

 private:
  bool Stopped() const { return ::WaitForSingleObject(stop_.get(), 0) == WAIT_OBJECT_0; }

  void Serve() {
    while (!Stopped()) {
      const Handle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
      if (!event.valid()) return;
      OVERLAPPED overlapped{};
      overlapped.hEvent = event.get();
      // ERROR_PIPE_CONNECTED means that a client came in before this call and is served like any
      // other. ERROR_IO_PENDING means that none is there yet.
      bool connected = ::ConnectNamedPipe(pipe_.get(), &overlapped) != 0;
      if (!connected && ::GetLastError() == ERROR_PIPE_CONNECTED) {
        connected = true;
      } else if (!connected && ::GetLastError() == ERROR_IO_PENDING) {
        const HANDLE events[2] = {event.get(), stop_.get()};
        // Anything but a client ends the thread. The cancelled connect is waited for first, as it
        // still refers to the local overlapped.
        if (::WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0) {
          ::CancelIo(pipe_.get());
          DWORD ignored = 0;
          ::GetOverlappedResult(pipe_.get(), &overlapped, &ignored, TRUE);
          return;
        }
        DWORD ignored = 0;
        connected = ::GetOverlappedResult(pipe_.get(), &overlapped, &ignored, FALSE) != 0;
      }
      // Served or not, the client is disconnected afterwards; only then can the single instance
      // take the next one.
      if (connected) {
        ServeOne();
      } else if (::WaitForSingleObject(stop_.get(), 100) == WAIT_OBJECT_0) {
        return;  // a pause, so that a failing pipe does not spin
      }
      ::DisconnectNamedPipe(pipe_.get());
    }
  }

  void ServeOne() {
    ULONG client = 0;
    if (!::GetNamedPipeClientProcessId(pipe_.get(), &client) || !ProcessIsThisUser(client)) return;
    // One deadline spans all reads and the answer, so a client that sends slowly gains no time
    // with each piece.
    const Clock::time_point deadline = Clock::now() + kServeTime;
    std::string message;
    std::vector<char> buffer(65536);
    for (;;) {
      DWORD got = 0;
      if (!Transfer(pipe_.get(), Direction::Read, buffer.data(), static_cast<DWORD>(buffer.size()),
                    stop_.get(), deadline, got) ||
          got == 0) {
        return;
      }
      message.append(buffer.data(), got);
      HandOverDecoding decoded = DecodeHandOver(message);
      if (decoded.state == HandOverDecoding::State::Invalid) return;
      if (decoded.state != HandOverDecoding::State::Complete) continue;
      const char answer = receive_(std::move(decoded.paths)) ? HAND_OVER_TAKEN : HAND_OVER_REFUSED;
      WriteAll(pipe_.get(), std::string(1, answer), stop_.get(), deadline);
      // Disconnecting throws away what the start has not read yet: wait
      // until it has read the answer and closed its end.
      char rest = 0;
      // This read normally fails when the client closes its end, so its result is ignored. It has
      // a second of its own, however little of the deadline is left.
      Transfer(pipe_.get(), Direction::Read, &rest, 1, stop_.get(),
               Clock::now() + std::chrono::seconds(1), got);
      return;
    }
  }

  // thread_ has to stay the last member, since Serve uses the others as soon as it starts.
  Handle pipe_;
  Handle stop_;
  Receiver receive_;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<InstanceListener> InstanceListener::Listen(const std::string& name,
                                                           Receiver receive) {
  if (name.empty()) return nullptr;
  // An invalid pipe covers both a name in use and any other failure; the caller gets null for
  // either.
  Handle pipe(CreatePipe(Wide(name)));
  if (!pipe.valid()) return nullptr;
  Handle stop(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!stop.valid()) return nullptr;
  return std::make_unique<PipeListener>(std::move(pipe), std::move(stop), std::move(receive));
}

HandOverResult HandOver(const std::string& name, const std::vector<std::string>& paths) {
  if (name.empty()) return HandOverResult::NoWindow;
  const std::wstring wideName = Wide(name);
  // This one deadline covers waiting for a busy pipe, sending the paths and reading the answer.
  const Clock::time_point deadline = Clock::now() + kAnswerTime;
  HANDLE opened = INVALID_HANDLE_VALUE;
  // After a wait the pipe is opened anew, since another start may have been quicker. The wait is
  // at least 1 ms because WaitNamedPipeW takes 0 as the pipe's default time.
  for (;;) {
    opened = ::CreateFileW(wideName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (opened != INVALID_HANDLE_VALUE) break;
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return HandOverResult::NoWindow;
    // The window is talking to another start: wait for its turn.
    if (error != ERROR_PIPE_BUSY || Clock::now() >= deadline) return HandOverResult::Failed;
    ::WaitNamedPipeW(wideName.c_str(), std::max<DWORD>(MillisecondsUntil(deadline), 1));
  }
  const Handle pipe(opened);
  ULONG server = 0;
  // The name alone does not prove who created the pipe, so the server's user is checked before any
  // path is written.
  if (!::GetNamedPipeServerProcessId(pipe.get(), &server) || !ProcessIsThisUser(server)) {
    return HandOverResult::Failed;
  }
  // The system lets a program bring its window to the front only when the
  // user just started it, which is this start, not the window.
  ::AllowSetForegroundWindow(server);
  if (!WriteAll(pipe.get(), EncodeHandOver(paths), nullptr, deadline)) {
    return HandOverResult::Failed;
  }
  char answer = 0;
  DWORD got = 0;
  if (!Transfer(pipe.get(), Direction::Read, &answer, 1, nullptr, deadline, got) || got != 1) {
    return HandOverResult::Failed;
  }
  if (answer == HAND_OVER_REFUSED) return HandOverResult::Refused;
  return answer == HAND_OVER_TAKEN ? HandOverResult::Taken : HandOverResult::Failed;
}

std::string WindowInstanceName() {
  const std::wstring user = ThisUserText();
  DWORD session = 0;
  // The session number keeps apart two logons of the same user: in session 2 the name ends in
  // ".2". An empty name makes Listen return null and HandOver report NoWindow.
  if (user.empty() || !::ProcessIdToSessionId(::GetCurrentProcessId(), &session)) return {};
  std::string name = "\\\\.\\pipe\\Kalvoran.Window.";
  for (const wchar_t c : user) name.push_back(static_cast<char>(c));  // a SID is ASCII
  return name + "." + std::to_string(session);
}

}  // namespace kalvoran
