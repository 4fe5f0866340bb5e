// The driver's log while one long file runs: the run logs nothing between
// its first lines and the file's end, yet what was logged reaches the
// output within a fraction of a second.
#include "console_host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "child_process.h"

namespace kalvoran {
namespace {

TEST(ConsoleHost, LinesReachTheOutputWhileRecordsRunWithoutNewLines) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  {
    RunRequest request;
    ConsoleHost host(request, out);
    host.Log(LogEntry(LogEvent::Processing, "Datei \"A.DAT\" wird bearbeitet", "A.DAT"));
    EXPECT_EQ(testing::WrittenSoFar(out), "");

    // Only records pass from here on, for longer than the batch may wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    for (int record = 0; record < 10000; ++record) host.Tick();

    EXPECT_EQ(testing::WrittenSoFar(out), "Datei \"A.DAT\" wird bearbeitet\n");
  }
  std::fclose(out);
}

}  // namespace
}  // namespace kalvoran
