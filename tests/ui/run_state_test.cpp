// The window's run state, as a table of every state and event: drops,
// closes and deletions that come while a run is queued or going wait for
// it, a deletion wins over a close, and the end of the runs leaves the
// window idle.
#include "run_state.h"

#include <QtTest>

using kalvoran::NextRunState;
using kalvoran::RunEvent;
using kalvoran::RunState;

// Lets QTest hold the enum in a column and hand it back through QFETCH.
Q_DECLARE_METATYPE(RunState)
Q_DECLARE_METATYPE(RunEvent)

class RunStateTest : public QObject {
  Q_OBJECT

 private slots:
  void transitions_data() {
    QTest::addColumn<RunState>("state");
    QTest::addColumn<RunEvent>("event");
    QTest::addColumn<RunState>("next");
    // Keeps the cells in the order of the columns. A state and an event cannot be mixed up here,
    // but state and next can, as both are a RunState.
    const auto row = [](const char* name, RunState state, RunEvent event, RunState next) {
      QTest::newRow(name) << state << event << next;
    };
    row("idle, queued", RunState::Idle, RunEvent::Queued, RunState::Queued);
    row("idle, started directly", RunState::Idle, RunEvent::Started, RunState::Running);
    // With no run to wait for, a close or a deletion leaves nothing to remember and the state
    // stays Idle.
    row("idle, close", RunState::Idle, RunEvent::CloseAsked, RunState::Idle);
    row("idle, delete", RunState::Idle, RunEvent::DeleteAsked, RunState::Idle);
    row("queued, started", RunState::Queued, RunEvent::Started, RunState::Running);
    row("queued, close", RunState::Queued, RunEvent::CloseAsked, RunState::ClosingWhenDone);
    row("queued, delete", RunState::Queued, RunEvent::DeleteAsked, RunState::DeletingWhenDone);
    // A further drop takes a running window back to Queued; its Started then leads to Running
    // again.
    row("running, next queued", RunState::Running, RunEvent::Queued, RunState::Queued);
    row("running, finished", RunState::Running, RunEvent::Finished, RunState::Idle);
    row("running, close", RunState::Running, RunEvent::CloseAsked, RunState::ClosingWhenDone);
    row("running, delete", RunState::Running, RunEvent::DeleteAsked, RunState::DeletingWhenDone);
    // A close once asked for outlasts further drops and starts. Queued, CloseAsked, Started,
    // Finished goes through ClosingWhenDone twice and ends in Idle.
    row("closing, next queued", RunState::ClosingWhenDone, RunEvent::Queued,
        RunState::ClosingWhenDone);
    row("closing, started", RunState::ClosingWhenDone, RunEvent::Started,
        RunState::ClosingWhenDone);
    row("closing, second close", RunState::ClosingWhenDone, RunEvent::CloseAsked,
        RunState::ClosingWhenDone);
    // Deletion replaces a waiting close, while a close that comes after a deletion changes
    // nothing, so the order of the two does not matter.
    row("closing, delete", RunState::ClosingWhenDone, RunEvent::DeleteAsked,
        RunState::DeletingWhenDone);
    row("closing, finished", RunState::ClosingWhenDone, RunEvent::Finished, RunState::Idle);
    row("deleting, next queued", RunState::DeletingWhenDone, RunEvent::Queued,
        RunState::DeletingWhenDone);
    row("deleting, started", RunState::DeletingWhenDone, RunEvent::Started,
        RunState::DeletingWhenDone);
    row("deleting, close", RunState::DeletingWhenDone, RunEvent::CloseAsked,
        RunState::DeletingWhenDone);
    // Finished leads to Idle from here as well, so the wish to delete is gone from the state
    // afterwards; whoever acts on it must look at the state before this step.
    row("deleting, finished", RunState::DeletingWhenDone, RunEvent::Finished, RunState::Idle);
  }
  void transitions() {
    QFETCH(RunState, state);
    QFETCH(RunEvent, event);
    QFETCH(RunState, next);
    // The next state depends on these two values alone, so the rows need no window and no order
    // among them.
    QCOMPARE(NextRunState(state, event), next);
  }
};

QTEST_MAIN(RunStateTest)

#include "run_state_test.moc"
