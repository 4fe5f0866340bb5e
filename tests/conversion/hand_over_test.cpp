// The hand-over from a second start to the running window: the message
// keeps every path byte for byte and refuses what is not one; the channel
// delivers to the one window under a name, frees the name when the window
// goes, and a peer that sends nothing or nonsense does not keep the next
// start out.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/hand_over_message.h"
#include "platform/instance_channel.h"
#include "temp_dir.h"

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#endif

namespace kalvoran {
namespace {

using Paths = std::vector<std::string>;
using State = HandOverDecoding::State;

const std::vector<Paths> kMessages = {
    {},
    {"/home/anna/PREISE.DAT"},
    {"C:\\Daten\\Preise 1.dat",
     "C:\\Daten\\Gr\xc3\xbc\xc3\x9f"
     "e.dat"},
    // A name that is not UTF-8, one with a line break, an empty one.
    {"/srv/alt/PREIS\xfc.DAT", "/tmp/zwei\nZeilen", ""},
    {std::string(70000, 'x')},
};

TEST(HandOverMessage, EveryPathComesBackByteForByte) {
  for (const Paths& paths : kMessages) {
    const HandOverDecoding decoded = DecodeHandOver(EncodeHandOver(paths));
    EXPECT_EQ(decoded.state, State::Complete);
    EXPECT_EQ(decoded.paths, paths);
  }
}

// A message arrives in pieces: none of its beginnings may pass for whole.
TEST(HandOverMessage, EveryBeginningIsIncomplete) {
  const std::string message = EncodeHandOver(kMessages[3]);
  for (std::size_t size = 0; size < message.size(); ++size) {
    EXPECT_EQ(DecodeHandOver(std::string_view(message).substr(0, size)).state, State::Incomplete)
        << size;
  }
}

TEST(HandOverMessage, RefusesWhatIsNoMessage) {
  const std::string good = EncodeHandOver({"/a", "/b"});
  std::string lyingCount = EncodeHandOver({});
  lyingCount.replace(lyingCount.size() - 4, 4, "\xff\xff\xff\xff");
  std::string hugePath = EncodeHandOver({"/a"});
  hugePath.replace(hugePath.size() - 6, 4, "\xff\xff\xff\x7f");
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"another program's bytes", "GET / HTTP/1.1\r\n\r\n"},
      {"a byte after the end", good + "x"},
      {"a NUL in a path", EncodeHandOver({std::string("/a\0b", 4)})},
      {"more paths than bytes could hold", lyingCount},
      {"a path longer than a message may be", hugePath},
      {"more than a message may be",
       good + std::string(MAX_HAND_OVER_BYTES + 1 - good.size(), 'x')},
  };
  for (const auto& [what, bytes] : cases) {
    EXPECT_EQ(DecodeHandOver(bytes).state, State::Invalid) << what;
  }
}

#ifdef _WIN32
// A pipe of this machine, named after the user and the session.
TEST(InstanceChannel, NameIsTheUsersAndTheSessions) {
  const std::string name = WindowInstanceName();
  EXPECT_EQ(name.rfind("\\\\.\\pipe\\Kalvoran.Window.S-1-", 0), 0u) << name;
}

std::string FreshName() {
  std::random_device random;
  return "\\\\.\\pipe\\kalvoran-test-" + std::to_string(random()) + std::to_string(random());
}
#else
std::string FreshName() {
  static testing::TempDir folder;
  static int next = 0;
  return folder / ("window-" + std::to_string(++next));
}
#endif

// What a window received, for the test's thread to wait on.
class Inbox {
 public:
  // A window that is going refuses what comes.
  explicit Inbox(bool takes = true) : takes_(takes) {}
  InstanceListener::Receiver Receiver() {
    return [this](Paths paths) {
      const std::lock_guard lock(mutex_);
      received_.push_back(std::move(paths));
      return takes_;
    };
  }
  std::vector<Paths> Received() {
    const std::lock_guard lock(mutex_);
    return received_;
  }

 private:
  const bool takes_;
  std::mutex mutex_;
  std::vector<Paths> received_;
};

TEST(InstanceChannel, TheOneWindowTakesEachStartsPaths) {
  const std::string name = FreshName();
  Inbox inbox;
  const auto window = InstanceListener::Listen(name, inbox.Receiver());
  ASSERT_TRUE(window);
  EXPECT_FALSE(InstanceListener::Listen(name, inbox.Receiver())) << "a second window";

  EXPECT_EQ(HandOver(name, kMessages[2]), HandOverResult::Taken);
  EXPECT_EQ(HandOver(name, {}), HandOverResult::Taken);
  EXPECT_EQ(HandOver(name, kMessages[4]), HandOverResult::Taken);
  EXPECT_EQ(inbox.Received(), (std::vector<Paths>{kMessages[2], {}, kMessages[4]}));
}

TEST(InstanceChannel, NameIsFreeOnceTheWindowIsGone) {
  const std::string name = FreshName();
  EXPECT_EQ(HandOver(name, {"/a"}), HandOverResult::NoWindow);
  Inbox first;
  InstanceListener::Listen(name, first.Receiver()).reset();
  EXPECT_EQ(HandOver(name, {"/a"}), HandOverResult::NoWindow);
  Inbox second;
  const auto window = InstanceListener::Listen(name, second.Receiver());
  ASSERT_TRUE(window);
  EXPECT_EQ(HandOver(name, {"/b"}), HandOverResult::Taken);
  EXPECT_EQ(second.Received(), std::vector<Paths>{{"/b"}});
  EXPECT_TRUE(first.Received().empty());
}

TEST(InstanceChannel, WindowThatIsGoingRefuses) {
  const std::string name = FreshName();
  Inbox going(false);
  const auto window = InstanceListener::Listen(name, going.Receiver());
  ASSERT_TRUE(window);
  EXPECT_EQ(HandOver(name, {"/a"}), HandOverResult::Refused);
}

// Starts at the same moment: exactly one becomes the window, and every
// other one reaches it.
TEST(InstanceChannel, StartsAtOnceFindOneWindow) {
  const std::string name = FreshName();
  constexpr int kStarts = 6;
  Inbox inbox;
  std::atomic<int> windows{0};
  std::atomic<int> handedOver{0};
  std::vector<std::unique_ptr<InstanceListener>> listeners(kStarts);
  std::vector<std::thread> starts;
  for (int i = 0; i < kStarts; ++i) {
    starts.emplace_back([&, i] {
      for (int attempt = 0; attempt < 100; ++attempt) {
        if (HandOver(name, {std::to_string(i)}) == HandOverResult::Taken) {
          ++handedOver;
          return;
        }
        if ((listeners[i] = InstanceListener::Listen(name, inbox.Receiver()))) {
          ++windows;
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
  }
  for (std::thread& start : starts) start.join();
  EXPECT_EQ(windows, 1);
  EXPECT_EQ(handedOver, kStarts - 1);
  EXPECT_EQ(inbox.Received().size(), static_cast<std::size_t>(kStarts - 1));
}

#ifndef _WIN32
int Connect(const std::string& name) {
  const int peer = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, name.data(), name.size());
  EXPECT_EQ(::connect(peer, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  return peer;
}

TEST(InstanceChannel, PeerThatSendsNothingOrNonsenseDoesNotKeepStartsOut) {
  const std::string name = FreshName();
  Inbox inbox;
  const auto window = InstanceListener::Listen(name, inbox.Receiver());
  ASSERT_TRUE(window);
  const int nonsense = Connect(name);
  ASSERT_EQ(::write(nonsense, "GET / HTTP/1.1\r\n\r\n", 18), 18);
  const int silent = Connect(name);
  EXPECT_EQ(HandOver(name, {"/a"}), HandOverResult::Taken);
  EXPECT_EQ(inbox.Received(), std::vector<Paths>{{"/a"}});
  ::close(nonsense);
  ::close(silent);
}

// A crashed window leaves its socket behind; the next start takes the name.
TEST(InstanceChannel, SocketLeftByACrashIsReplaced) {
  const std::string name = FreshName();
  const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, name.data(), name.size());
  ASSERT_EQ(::bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(stale);
  EXPECT_EQ(HandOver(name, {"/a"}), HandOverResult::NoWindow);
  Inbox inbox;
  const auto window = InstanceListener::Listen(name, inbox.Receiver());
  ASSERT_TRUE(window);
  EXPECT_EQ(HandOver(name, {"/a"}), HandOverResult::Taken);
}

TEST(InstanceChannel, NameIsTheUsersAndTheDisplays) {
  const std::string name = WindowInstanceName();
  ASSERT_FALSE(name.empty());
  EXPECT_NE(name.find("/kalvoran-window-"), std::string::npos) << name;
}
#endif

}  // namespace
}  // namespace kalvoran
