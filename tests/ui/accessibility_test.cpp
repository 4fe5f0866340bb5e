/*
 * Checks what a screen reader gets from the log view, the busy indicator, the drop area and the
 * window title. The log tests query a fresh LogMemo, filled by init() from kLines, through Qt's
 * accessible interfaces and compare its offsets with the same lines joined by newlines. The window
 * tests build a TMainForm of their own and drive a run by hand or by a real drop. Announcements go
 * to a replaceable announcer, which here writes into the file-wide lists told or updates; it must
 * be installed before the action under test and is removed again afterwards.
 */
#include <QAccessible>
#include <QAccessibleEvent>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <vector>

#include "drop_target.h"
#include "form_controls.h"
#include "log_memo.h"
#include "log_memo_accessible.h"
#include "main_form.h"
#include "price_files.h"
#include "run_progress.h"
#include "run_share.h"
#include "window_run_observer.h"

using kalvoran::LogMemo;
using kalvoran::TMainForm;

using namespace kalvoran::testing;

namespace {

// What assistive technology was told, recorded instead of sent.
struct Told {
  QAccessible::Event type;
  // Where the inserted text begins, or where the selection starts.
  int position;
  // The inserted text, or for a selection its end offset written as digits, so that one record
  // type serves both events.
  QString text;
};
// File-wide because Record is a plain function without state of its own. init() empties it before
// each test.
std::vector<Told> told;

// The type decides which event class the cast may assume. Events of other kinds are dropped, so a
// test may compare the size of told with the number of insertions and selections it caused.
void Record(QAccessibleEvent& event) {
  if (event.type() == QAccessible::TextInserted) {
    const auto& insert = static_cast<QAccessibleTextInsertEvent&>(event);
    told.push_back({event.type(), insert.changePosition(), insert.textInserted()});
  } else if (event.type() == QAccessible::TextSelectionChanged) {
    const auto& selection = static_cast<QAccessibleTextSelectionEvent&>(event);
    told.push_back(
        {event.type(), selection.selectionStart(), QString::number(selection.selectionEnd())});
  }
}

// Every announcement of the window, with the name or value the object had
// then.
struct Update {
  QAccessible::Event type;
  // Serves as an identity to compare with and is not dereferenced, so an entry may outlive its
  // object.
  QObject* object;
  QString name;
  // Stays an invalid QVariant unless the event is a ValueChanged.
  QVariant value;
};
// Emptied by ListenAsAScreenReader(), not by init().
std::vector<Update> updates;

// Reads the name while the event is being delivered. Asking for it after the run would give the
// last name for every entry and hide the steps between.
void RecordUpdate(QAccessibleEvent* event) {
  QVariant value;
  if (event->type() == QAccessible::ValueChanged) {
    value = static_cast<QAccessibleValueChangeEvent*>(event)->value();
  }
  QAccessibleInterface* accessible = event->accessibleInterface();
  // An object without an accessible interface is still recorded, with an empty name.
  updates.push_back({event->type(), event->object(),
                     accessible ? accessible->text(QAccessible::Name) : QString(), value});
}

// Call this before the window is built, so that what it announces from its construction on is
// recorded too.
void ListenAsAScreenReader() {
  updates.clear();
  kalvoran::LogMemoAccessible::SetAnnouncer([](QAccessibleEvent& event) { RecordUpdate(&event); });
}

// The updates of one kind for one object, in order: the names they carried
// (or the values, for value changes).
QStringList UpdatesOf(QObject* object, QAccessible::Event type) {
  QStringList seen;
  for (const Update& update : updates) {
    if (update.object != object || update.type != type) continue;
    seen << (type == QAccessible::ValueChanged ? update.value.toString() : update.name);
  }
  return seen;
}

// Null if the widget has no accessible interface or one without text. Qt keeps ownership of the
// interface, so callers must not delete it.
QAccessibleTextInterface* TextOf(QWidget* widget) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
  return accessible ? accessible->textInterface() : nullptr;
}

// An umlaut is one UTF-16 unit and two bytes, the emoji two units and four
// bytes: offsets must count units, not bytes.
const QStringList kLines = {QStringLiteral("Datei \"K\u00e4se.DAT\" wird bearbeitet"),
                            QStringLiteral("\U0001F600 Job done!"), QString(),
                            QStringLiteral("Ende")};

}  // namespace

// Qt Test runs each private slot as a test, with init() before and cleanup() after it, and once
// per row where a slot of the same name ending in _data supplies rows.
class AccessibilityTest : public QObject {
  Q_OBJECT

 private slots:
  // The lines are added while no announcer is installed, so they leave nothing in told. The window
  // has to be exposed before the tests because characterPlaces() works with real screen positions.
  void init() {
    told.clear();
    log_ = std::make_unique<LogMemo>();
    log_->resize(551, 197);
    for (const QString& line : kLines) log_->AppendLine(line);
    log_->ShowPendingLines();
    log_->show();
    QVERIFY(QTest::qWaitForWindowExposed(log_.get()));
  }

  void cleanup() {
    // Runs after a failed test as well, so neither the view nor an announcer reaches the next one.
    log_.reset();
    kalvoran::LogMemoAccessible::SetAnnouncer({});
  }

  // The log reads as one read-only text of lines joined by "\n".
  void logIsAReadOnlyText() {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(log_.get());
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    QVERIFY(accessible->state().readOnly);
    QVERIFY(accessible->state().multiLine);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Protokoll"));
    const QString whole = kLines.join('\n');
    QCOMPARE(accessible->text(QAccessible::Value), whole);
    QAccessibleTextInterface* text = accessible->textInterface();
    QVERIFY(text);
    // 51 units: 32, 12, 0 and 4 for the lines, plus three newlines. Counted in UTF-8 bytes it
    // would be more.
    QCOMPARE(text->characterCount(), whole.size());
    QCOMPARE(text->text(0, text->characterCount()), whole);
  }

  // The first line has 32 units and its newline sits at 32, so the second line starts at 33. The
  // rows then cover, for example, 7 to 15 for "Käse.DAT", which byte offsets would cut wrongly
  // after the umlaut, and 29 to 36 for "tet", the newline, the emoji and a space.
  void textByRange_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    const int second = int(kLines[0].size()) + 1;
    QTest::newRow("inside a line") << 7 << 15;
    QTest::newRow("across a line end") << second - 4 << second + 3;
    QTest::newRow("after the emoji") << second + 2 << second + 6;
    QTest::newRow("through an empty line") << second + 5 << int(kLines.join('\n').size());
    // An end beyond the text is cut to its length, as QString::mid does for the expected value.
    QTest::newRow("past the end") << second << 100000;
    QTest::newRow("empty") << 5 << 5;
  }
  void textByRange() {
    QFETCH(int, start);
    QFETCH(int, end);
    const QString whole = kLines.join('\n');
    QCOMPARE(TextOf(log_.get())->text(start, end), whole.mid(start, end - start));
  }

  void textAtBoundaries_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("boundary");
    QTest::addColumn<QString>("expected");
    const int second = int(kLines[0].size()) + 1;
    // A line includes the newline that ends it; the last line has none, so the next row expects
    // the bare "Ende".
    QTest::newRow("line") << 3 << int(QAccessible::LineBoundary) << kLines[0] + "\n";
    // The second line takes offsets 33 to 44 and the empty one only its newline at 46, so "Ende"
    // starts at 47 and offset 48 is its "n".
    QTest::newRow("last line") << second + 15 << int(QAccessible::LineBoundary) << kLines[3];
    // Offset 9 is the "s". The quotation mark before the word and the dot after it are its limits.
    QTest::newRow("word") << 9 << int(QAccessible::WordBoundary) << QStringLiteral("K\u00e4se");
    QTest::newRow("word after the emoji")
        << second + 4 << int(QAccessible::WordBoundary) << QStringLiteral("Job");
    // Both halves of the surrogate pair come back as one character, so a reader is not handed half
    // an emoji.
    QTest::newRow("character") << second << int(QAccessible::CharBoundary)
                               << QStringLiteral("\U0001F600");
  }
  void textAtBoundaries() {
    QFETCH(int, offset);
    QFETCH(int, boundary);
    QFETCH(QString, expected);
    int start = -1;
    int end = -1;
    const QString text =
        TextOf(log_.get())
            ->textAtOffset(offset, QAccessible::TextBoundaryType(boundary), &start, &end);
    QCOMPARE(text, expected);
    // The returned range must cut the same piece out of the whole text, so a right string with
    // wrong offsets fails too.
    QCOMPARE(kLines.join('\n').mid(start, end - start), expected);
  }

  void textBeforeAndAfter() {
    QAccessibleTextInterface* text = TextOf(log_.get());
    int start = -1;
    int end = -1;
    const int second = int(kLines[0].size()) + 1;
    QCOMPARE(text->textAfterOffset(3, QAccessible::LineBoundary, &start, &end), kLines[1] + "\n");
    QCOMPARE(start, second);
    // Offset 34 lies inside the emoji, yet the line before it is still the first one.
    QCOMPARE(text->textBeforeOffset(second + 1, QAccessible::LineBoundary, &start, &end),
             kLines[0] + "\n");
    QCOMPARE(start, 0);
    // Nothing precedes the first line, which gives an empty string.
    QCOMPARE(text->textBeforeOffset(2, QAccessible::LineBoundary, &start, &end), QString());
  }

  // Selection and caret both ways: the view's selection is the interface's,
  // and a selection made through the interface is the view's.
  void selectionAndCaret() {
    QAccessibleTextInterface* text = TextOf(log_.get());
    QCOMPARE(text->selectionCount(), 0);
    log_->Select({0, 7}, {1, 3});
    QCOMPARE(text->selectionCount(), 1);
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
    const int second = int(kLines[0].size()) + 1;
    QCOMPARE(start, 7);
    QCOMPARE(end, second + 3);
    QCOMPARE(text->cursorPosition(), second + 3);

    text->setSelection(0, second + 3, second + 6);
    QCOMPARE(QString::fromUtf8(log_->SelectedUtf8()), QStringLiteral("Job"));
    text->removeSelection(0);
    QVERIFY(!log_->HasSelection());
    text->setCursorPosition(second + 14);
    QCOMPARE(log_->Cursor(), (LogMemo::TextPosition{3, 0}));
  }

  // Screen coordinates both ways for a character on screen.
  void characterPlaces() {
    QAccessibleTextInterface* text = TextOf(log_.get());
    // The rectangle is in screen coordinates, as offsetAtPoint() expects; a point outside the view
    // gives -1.
    const QRect box = text->characterRect(9);
    QVERIFY(!box.isEmpty());
    QCOMPARE(text->offsetAtPoint(box.center()), 9);
    QCOMPARE(text->offsetAtPoint(log_->mapToGlobal(QPoint(-50, -50))), -1);
  }

  // New lines and selections are announced: the lines that arrived since
  // the view last showed new ones, in one event, where they begin.
  void changesAreAnnounced() {
    kalvoran::LogMemoAccessible::SetAnnouncer(Record);
    // Taken before the lines are added: 51, the old end of the text, is where the insertion has to
    // be reported.
    const int before = TextOf(log_.get())->characterCount();
    log_->AppendLine(QStringLiteral("neu 1"));
    log_->AppendLine(QStringLiteral("neu 2"));
    log_->ShowPendingLines();
    log_->Select({0, 2}, {0, 6});
    QCOMPARE(told.size(), std::size_t{2});
    QCOMPARE(told[0].type, QAccessible::TextInserted);
    QCOMPARE(told[0].position, before);
    // The text starts with a newline because the old last line had none; the one joining it to
    // "neu 1" is part of what was inserted.
    QCOMPARE(told[0].text, QStringLiteral("\nneu 1\nneu 2"));
    QCOMPARE(told[1].type, QAccessible::TextSelectionChanged);
    QCOMPARE(told[1].position, 2);
    QCOMPARE(told[1].text, QStringLiteral("6"));
  }

  // A long log is served by range: the end of the text is right without the
  // whole text handed out as the value.
  void longLogIsServedByRange() {
    // A view of its own, never shown, so the 200000 lines don't burden the one from init().
    LogMemo log;
    for (int i = 0; i < 200000; ++i) log.AppendLine(QStringLiteral("Zeile %1 \u00e4").arg(i));
    log.ShowPendingLines();
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&log);
    QAccessibleTextInterface* text = accessible->textInterface();
    const int count = text->characterCount();
    // The last line has 14 units, so the last 13 are the line without its "Z".
    QCOMPARE(text->text(count - 13, count), QStringLiteral("\nZeile 199999 \u00e4").right(13));
    int start = -1;
    int end = -1;
    QCOMPARE(text->textAtOffset(count - 1, QAccessible::LineBoundary, &start, &end),
             QStringLiteral("Zeile 199999 \u00e4"));
    // The value is empty here, while logIsAReadOnlyText() gets the whole text of a short log.
    QCOMPARE(accessible->text(QAccessible::Value), QString());
  }

  // The drop area is a button with a German name and description; pressing
  // it asks for files as Enter does.
  // A run as a screen reader follows it: the spinner is a progress bar
  // with the run's percent; the drop area's name and description say what
  // it shows; start and end are announced.
  void runIsFollowedByScreenReaders() {
    ListenAsAScreenReader();
    // A failing QCOMPARE returns from the test at once; the guard removes the announcer on that
    // path too. Declared before the form, it runs after the form is gone.
    const auto uninstall = qScopeGuard([] { kalvoran::LogMemoAccessible::SetAnnouncer({}); });
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    kalvoran::BusyIndicator* indicator = AniIndicator1Of(form);
    kalvoran::DropTarget* area = DropTarget1Of(form);
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(indicator);
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(area);
    QCOMPARE(bar->role(), QAccessible::ProgressBar);
    QCOMPARE(bar->text(QAccessible::Name), QStringLiteral("Fortschritt der Umwandlung"));
    QVERIFY(bar->valueInterface());
    QCOMPARE(bar->valueInterface()->minimumValue().toInt(), 0);
    QCOMPARE(bar->valueInterface()->maximumValue().toInt(), 100);
    {
      // Two files of equal weight, so each makes up half of the run's percent.
      kalvoran::WindowRunObserver host(form, kalvoran::RunShareMeter({1000, 1000}));
      kalvoran::RunProgress progress{0, 2, 0, 0};
      // The test sets the state of a run itself, as no files are converted here.
      DropTarget1Of(form)->setEnabled(false);
      AniIndicator1Of(form)->show();
      host.WatchProgress(&progress);
      QCOMPARE(UpdatesOf(area, QAccessible::Alert),
               QStringList{"Dateien umwandeln: Umwandlung l\u00e4uft"});
      QVERIFY(button->text(QAccessible::Description).contains(QStringLiteral("l\u00e4uft")));
      QCOMPARE(bar->valueInterface()->currentValue().toInt(), 0);

      // 500 of 1000 in the first of two files: the area's name tells the file's 50 %, the bar the
      // run's 500 of 2000, which is 25 %. The observer holds a pointer to progress, so
      // ShowProgress() sees the new numbers.
      progress = {1, 2, 1000, 500};
      host.ShowProgress();
      QCOMPARE(bar->valueInterface()->currentValue().toInt(), 25);
      QCOMPARE(bar->text(QAccessible::Value), QStringLiteral("25 %"));
      QCOMPARE(button->text(QAccessible::Name),
               QStringLiteral("Dateien umwandeln: Datei 1 von 2 \u00b7 50 %"));
      progress = {2, 2, 1000, 1000};
      host.ShowProgress();
      // The 0 at the start is not announced as a change.
      QCOMPARE(UpdatesOf(indicator, QAccessible::ValueChanged), (QStringList{"25", "100"}));
      QCOMPARE(button->text(QAccessible::Name),
               QStringLiteral("Dateien umwandeln: Datei 2 von 2 \u00b7 100 %"));
      // Ends the watch while progress still exists; being declared after host, it is destroyed
      // first.
      host.WatchProgress(nullptr);
      DropTarget1Of(form)->setEnabled(true);
    }
    QCOMPARE(button->text(QAccessible::Name), QStringLiteral("Dateien umwandeln"));
    QVERIFY(!button->text(QAccessible::Description).contains(QStringLiteral("l\u00e4uft")));
    QCOMPARE(bar->valueInterface()->currentValue().toInt(), 0);
    // Without a run the value text is empty, not "0 %".
    QVERIFY(bar->text(QAccessible::Value).isEmpty());
    // The title, with its percent, is the window's name.
    QCOMPARE(UpdatesOf(&form, QAccessible::NameChanged),
             (QStringList{"Kalvoran \u2013 25 %", "Kalvoran \u2013 100 %", "Kalvoran"}));
  }

  // A real drop: its start and its outcome are announced, and the name
  // ends in step with what the area shows.
  void dropIsAnnouncedFromStartToEnd() {
    ListenAsAScreenReader();
    const auto uninstall = qScopeGuard([] { kalvoran::LogMemoAccessible::SetAnnouncer({}); });
    QTemporaryDir dir;
    QVERIFY(WritePd2012File(dir.filePath("A.DAT"), 3));
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Called directly, the handler returns with the run over, so both alerts can be read without a
    // turn of the event loop.
    form.DropTarget1DragDrop(QStringList{Native(dir.filePath("A.DAT"))});
    kalvoran::DropTarget* area = DropTarget1Of(form);
    const QStringList alerts = UpdatesOf(area, QAccessible::Alert);
    QCOMPARE(alerts.size(), 2);
    QCOMPARE(alerts[0], QStringLiteral("Dateien umwandeln: Umwandlung l\u00e4uft"));
    QCOMPARE(alerts[1], QStringLiteral("Dateien umwandeln: ") + area->Text());
    // Rules out the idle prompt, with which the comparison above could hold although no outcome
    // was shown.
    QVERIFY(area->Text() != QStringLiteral("Datei(en) auf den Pfeil ziehen"));
  }

  void dropAreaIsAButton() {
    TMainForm form;
    int asked = 0;
    // Stands in for the file dialog. It counts the requests and returns no files, so no run
    // begins.
    form.SelectFiles = [&](QWidget*, const QString&, const QString&) {
      ++asked;
      return QStringList();
    };
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(DropTarget1Of(form));
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::Button);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Dateien umwandeln"));
    QVERIFY(accessible->text(QAccessible::Description).contains(QStringLiteral("Leertaste")));
    QAccessibleActionInterface* actions = accessible->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(asked, 1);
    DropTarget1Of(form)->setEnabled(false);
    // A disabled area ignores the press, so assistive technology can't ask for files during a run
    // either.
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(asked, 1);
  }

 private:
  std::unique_ptr<LogMemo> log_;
};

// Supplies main() with a QApplication. The moc output is included below because the Q_OBJECT class
// is declared in a source file, not a header.
QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
