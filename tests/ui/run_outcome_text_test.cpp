/*
 * Checks the German sentence and the attention flag that DescribeRunOutcome makes from the outcome
 * of a run and the number of files dropped. The table first goes through the ends without a
 * failure, then adds a row for each failure in a list of cause, file role and file name. Failed
 * builds the outcome for those rows, and describesEveryEnd compares both parts of the answer.
 */
#include "run_outcome_text.h"

#include <QtTest>

using kalvoran::DescribeRunOutcome;
using kalvoran::FailureCause;
using kalvoran::FileRole;
using kalvoran::PathOutcome;
using kalvoran::RunEnd;
using kalvoran::RunFailure;
using kalvoran::RunOutcome;

// QTest keeps the cells of a table by their meta type, so a column of RunOutcome needs this
// declaration.
Q_DECLARE_METATYPE(RunOutcome)

namespace {

#ifdef _WIN32
// Ends in a separator because Failed puts the file name straight behind it. The expected texts
// hold the bare name, so the folder must be cut off by the rules of the platform the test runs on.
const std::string kFolder = "C:\\Preise\\";
#else
const std::string kFolder = "/preise/";
#endif

// A run that converted its first file and failed at the second. The message inside RunFailure
// appears in none of the expected texts: the wording has to come from cause and role.
RunOutcome Failed(FailureCause cause, FileRole role, const std::string& name) {
  RunOutcome outcome{RunEnd::Failed,
                     {{PathOutcome::ConvertedWhole, 3}, {PathOutcome::Failed, 0}},
                     RunFailure{cause, kFolder + name, role, "Wir haben ein Problem: \u2026"}};
  return outcome;
}

}  // namespace

// What the drop area says after a run: how many files, and for a failure
// the file and its cause in a few words, in crimson where it needs a look.
class RunOutcomeTextTest : public QObject {
  Q_OBJECT

 private slots:
  void describesEveryEnd_data() {
    QTest::addColumn<RunOutcome>("outcome");
    QTest::addColumn<int>("dropped");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("attention");
    // Goes with attention: the rows that expect true end in this hint, and those that expect false
    // do not have it.
    const QString details = QStringLiteral(" \u2013 Einzelheiten im Protokoll");
    QTest::newRow("one whole") << RunOutcome{RunEnd::Finished, {{PathOutcome::ConvertedWhole, 1}}}
                               << 1 << "Fertig: 1 Datei konvertiert" << false;
    QTest::newRow("empty drop") << RunOutcome{RunEnd::Finished, {}} << 0
                                << "Fertig: 0 Dateien konvertiert" << false;
    // Both files were dealt with, but one was no price file, so 1 of 2 counts as converted and the
    // user is sent to the log.
    QTest::newRow("one of two") << RunOutcome{RunEnd::Finished,
                                              {{PathOutcome::ConvertedWhole, 1},
                                               {PathOutcome::NotPriceFile, 0}}}
                                << 2 << "Fertig: 1 von 2 Dateien ganz konvertiert" + details
                                << true;
    QTest::newRow("only folders") << RunOutcome{RunEnd::Finished, {{PathOutcome::Folder, 0}}} << 1
                                  << "Fertig: keine Datei konvertiert" + details << true;
    // The total is the number dropped, not the number of outcomes: two paths have an outcome here,
    // yet the text says 1 of 3. Stopping is the user's own choice and asks for no attention.
    QTest::newRow("stopped") << RunOutcome{RunEnd::Stopped,
                                           {{PathOutcome::ConvertedWhole, 1},
                                            {PathOutcome::Stopped, 0}}}
                             << 3 << "Abgebrochen: 1 von 3 Dateien konvertiert" << false;
    QTest::newRow("no line end") << RunOutcome{RunEnd::NotStarted, {}} << 1
                                 << "Nicht begonnen: kein Zeilenende gew\u00e4hlt" + details
                                 << true;
    // The role changes the wording for some causes: Denied speaks of writing for a target and of
    // reading for an input, whereas Held reads the same for both.
    const struct {
      const char* name;
      FailureCause cause;
      FileRole role;
      const char* file;
      const char* summary;
    } failures[] = {
        {"held target", FailureCause::Held, FileRole::Target, "PREISE.DAT.csv",
         "PREISE.DAT.csv ist in einem anderen Programm ge\u00f6ffnet"},
        {"held input", FailureCause::Held, FileRole::Input, "PREISE.DAT",
         "PREISE.DAT ist in einem anderen Programm ge\u00f6ffnet"},
        {"read-only target", FailureCause::Denied, FileRole::Target, "PREISE.DAT.csv",
         "PREISE.DAT.csv darf nicht geschrieben werden"},
        {"unreadable input", FailureCause::Denied, FileRole::Input, "PREISE.DAT",
         "PREISE.DAT darf nicht gelesen werden"},
        {"full disk", FailureCause::DiskFull, FileRole::Target, "PREISE.DAT.csv",
         "kein Platz mehr f\u00fcr PREISE.DAT.csv"},
        {"too large", FailureCause::TooLarge, FileRole::Target, "PREISE.DAT.csv",
         "PREISE.DAT.csv ist zu gro\u00df f\u00fcr den Datentr\u00e4ger"},
        {"write error", FailureCause::Device, FileRole::Target, "PREISE.DAT.csv",
         "PREISE.DAT.csv lie\u00df sich nicht schreiben"},
        {"read error", FailureCause::Device, FileRole::Input, "PREISE.DAT",
         "PREISE.DAT lie\u00df sich nicht lesen"},
        {"missing folder", FailureCause::Missing, FileRole::Target, "PREISE.DAT.csv",
         "Zielordner f\u00fcr PREISE.DAT.csv nicht gefunden"},
        {"missing input", FailureCause::Missing, FileRole::Input, "FEHLT.DAT",
         "FEHLT.DAT nicht gefunden"},
        {"other", FailureCause::Other, FileRole::Input, "PREISE.DAT",
         "PREISE.DAT konnte nicht bearbeitet werden"},
    };
    // Three files are dropped although Failed lists two outcomes, so the third was never reached;
    // a failure's text gives no counts at all.
    for (const auto& failure : failures) {
      QTest::newRow(failure.name) << Failed(failure.cause, failure.role, failure.file) << 3
                                  << QStringLiteral("Fehler: ") + failure.summary + details << true;
    }
  }
  void describesEveryEnd() {
    QFETCH(RunOutcome, outcome);
    QFETCH(int, dropped);
    QFETCH(QString, text);
    QFETCH(bool, attention);
    const kalvoran::RunOutcomeText told =
        DescribeRunOutcome(outcome, static_cast<std::size_t>(dropped));
    QCOMPARE(told.text, text);
    QCOMPARE(told.attention, attention);
  }
};

QTEST_MAIN(RunOutcomeTextTest)
#include "run_outcome_text_test.moc"
