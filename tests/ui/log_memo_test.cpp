#include "log_memo.h"

#include <QClipboard>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

using kalvoran::LogMemo;

namespace {

constexpr QSize kLogSize(551, 197);

void AppendNumbered(LogMemo& log, int count, const QString& prefix = QStringLiteral("Zeile")) {
  const int first = log.LineCount();
  for (int i = first; i < first + count; ++i) log.AppendLine(QString("%1 %2").arg(prefix).arg(i));
}

// The column at which the second row of a wrapped first line begins.
int SecondRowStart(LogMemo& log) {
  const int rowHeight = log.fontMetrics().lineSpacing();
  const LogMemo::TextPosition position = log.PositionAt(QPoint(4, 4 + rowHeight * 3 / 2));
  return position.line == 0 ? position.column : -1;
}

}  // namespace

class LogMemoTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    log_ = std::make_unique<LogMemo>();
    log_->resize(kLogSize);
    log_->show();
    QVERIFY(QTest::qWaitForWindowExposed(log_.get()));
  }
  void cleanup() { log_.reset(); }

  // Where the user left the view, new lines leave it; they are only added
  // to the scroll range.
  void appendingNeverMovesTheView_data() {
    QTest::addColumn<int>("scrolledTo");
    QTest::newRow("top") << 0;
    QTest::newRow("middle") << 50;
    QTest::newRow("end") << -1;
  }
  void appendingNeverMovesTheView() {
    QFETCH(int, scrolledTo);
    QScrollBar* bar = log_->verticalScrollBar();
    AppendNumbered(*log_, 100);
    QCoreApplication::processEvents();
    QVERIFY(bar->maximum() > 50);
    bar->setValue(scrolledTo < 0 ? bar->maximum() : scrolledTo);
    const int first = log_->FirstVisibleLine();
    const int maximum = bar->maximum();

    AppendNumbered(*log_, 20, QStringLiteral("mehr"));
    QCoreApplication::processEvents();
    QCOMPARE(log_->FirstVisibleLine(), first);
    QCOMPARE(bar->maximum(), maximum + 20);
    QCOMPARE(log_->LineCount(), 120);
    QCOMPARE(log_->Line(119), QStringLiteral("mehr 119"));

    // The end of the scroll range shows the last line.
    bar->setValue(bar->maximum());
    log_->viewport()->repaint();
    QCOMPARE(log_->FirstVisibleLine() + log_->VisibleLineCount(), 120);
  }

  void keysScroll_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << int(Qt::NoModifier) << "500+page";
    QTest::newRow("Page Up") << int(Qt::Key_PageUp) << int(Qt::NoModifier) << "500-page";
    QTest::newRow("Ctrl+End") << int(Qt::Key_End) << int(Qt::ControlModifier) << "end";
    QTest::newRow("Ctrl+Home") << int(Qt::Key_Home) << int(Qt::ControlModifier) << "top";
    QTest::newRow("Down") << int(Qt::Key_Down) << int(Qt::NoModifier) << "501";
  }
  void keysScroll() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, expected);
    AppendNumbered(*log_, 1000);
    log_->ShowPendingLines();
    QScrollBar* bar = log_->verticalScrollBar();
    bar->setValue(500);
    const int page = bar->pageStep();
    QVERIFY(page > 1);
    QTest::keyClick(log_.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    const QMap<QString, int> at{{"500+page", 500 + page},
                                {"500-page", 500 - page},
                                {"end", bar->maximum()},
                                {"top", 0},
                                {"501", 501}};
    QCOMPARE(log_->FirstVisibleLine(), at[expected]);
  }

  // Word wrap at the log's width, and again after the width changes.
  void longLineWrapsAndFollowsAResize() {
    QString line;
    for (int i = 0; line.size() < 400; ++i) line += QString("Wort%1 ").arg(i);
    log_->AppendLine(line);
    log_->AppendLine(QStringLiteral("danach"));
    log_->ShowPendingLines();
    const int narrow = SecondRowStart(*log_);
    QVERIFY2(narrow > 0, "the long line fills more than one row");
    QCOMPARE(line[narrow - 1], QLatin1Char(' '));

    log_->resize(kLogSize.width() * 2, kLogSize.height());
    QTRY_VERIFY(SecondRowStart(*log_) > narrow);
    const int wide = SecondRowStart(*log_);
    QCOMPARE(line[wide - 1], QLatin1Char(' '));

    log_->resize(kLogSize);
    QTRY_COMPARE(SecondRowStart(*log_), narrow);
    QVERIFY(!log_->horizontalScrollBar()->isVisible());
  }

  // A mouse drag from inside the first line to inside the third, then
  // Ctrl+C.
  void mouseSelectionIsCopied() {
    log_->AppendLine(QStringLiteral("Datei \"A.DAT\" wird bearbeitet"));
    log_->AppendLine(QStringLiteral("Datei Format von \"A.DAT\" ist PD 2012."));
    log_->AppendLine(QStringLiteral("Job done!"));
    log_->ShowPendingLines();
    const int row = log_->fontMetrics().lineSpacing();
    const int x1 = 4 + log_->fontMetrics().horizontalAdvance(QStringLiteral("Datei "));
    const int x3 = 4 + log_->fontMetrics().horizontalAdvance(QStringLiteral("Job"));
    QWidget* surface = log_->viewport();
    QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, QPoint(x1, 4 + row / 2));
    QTest::mouseMove(surface, QPoint(x3, 4 + row * 5 / 2));
    QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, QPoint(x3, 4 + row * 5 / 2));
    QTest::keyClick(log_.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("\"A.DAT\" wird bearbeitet\n"
                            "Datei Format von \"A.DAT\" ist PD 2012.\n"
                            "Job"));
  }

  // The context menu speaks German; "Alles auswählen" then "Kopieren".
  void contextMenuSelectsAllAndCopies() {
    AppendNumbered(*log_, 3);
    log_->ShowPendingLines();
    QGuiApplication::clipboard()->clear();
    QStringList entries;
    const auto chooseFromMenu = [&](const QString& entry) {
      QTimer::singleShot(0, this, [&, entry] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        entries.clear();
        for (QAction* action : menu->actions()) {
          if (!action->isSeparator()) entries << action->text();
        }
        for (QAction* action : menu->actions()) {
          if (action->text() == entry) action->trigger();
        }
        menu->close();
      });
      QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20),
                              log_->viewport()->mapToGlobal(QPoint(20, 20)));
      QCoreApplication::sendEvent(log_->viewport(), &event);
    };
    chooseFromMenu(QStringLiteral("Alles ausw\u00e4hlen"));
    QCOMPARE(entries, QStringList({"&Kopieren", "Alles ausw\u00e4hlen"}));
    chooseFromMenu(QStringLiteral("&Kopieren"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Zeile 0\nZeile 1\nZeile 2"));
  }

 private:
  std::unique_ptr<LogMemo> log_;
};

QTEST_MAIN(LogMemoTest)
#include "log_memo_test.moc"
