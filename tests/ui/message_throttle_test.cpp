/*
 * Checks when a MessageThrottle lets messages be processed and when it wants the clock read.
 * Nothing sleeps: later times are computed from one start and passed in.
 */
#include "message_throttle.h"

#include <QtTest>

using kalvoran::MessageThrottle;
using namespace std::chrono_literals;

class MessageThrottleTest : public QObject {
  Q_OBJECT

 private slots:
  void firstCallProcesses() {
    const MessageThrottle throttle;
    QVERIFY(throttle.Due(MessageThrottle::Clock::now()));
  }

  void plainRecordsWaitTenMilliseconds() {
    MessageThrottle throttle;
    const auto start = MessageThrottle::Clock::now();
    throttle.Processed(start);
    QVERIFY(!throttle.Due(start));
    QVERIFY(!throttle.Due(start + 9ms));
    QVERIFY(throttle.Due(start + 10ms));
  }

  // Only the last call of a period asks for the clock, and three periods show that the count
  // starts again. A visible change makes the very next call ask.
  void clockIsReadEverySixteenthCallOrAfterAVisibleChange() {
    MessageThrottle throttle;
    for (int period = 0; period < 3; ++period) {
      for (int call = 1; call < MessageThrottle::CALLS_PER_CLOCK_READING; ++call) {
        QVERIFY(!throttle.ShouldReadClock());
      }
      QVERIFY(throttle.ShouldReadClock());
    }
    throttle.MarkVisibleChange();
    QVERIFY(throttle.ShouldReadClock());
  }

  void visibleChangeProcessesAtOnceAndOnlyOnce() {
    MessageThrottle throttle;
    const auto start = MessageThrottle::Clock::now();
    throttle.Processed(start);
    throttle.MarkVisibleChange();
    QVERIFY(throttle.Due(start + 1ms));
    // Processing uses up the mark, so 1 ms later the ordinary wait applies again.
    throttle.Processed(start + 1ms);
    QVERIFY(!throttle.Due(start + 2ms));
  }
};

QTEST_APPLESS_MAIN(MessageThrottleTest)
#include "message_throttle_test.moc"
