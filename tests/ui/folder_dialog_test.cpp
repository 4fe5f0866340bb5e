#include "folder_dialog.h"

#include <QFileDialog>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Notes where the next modal folder dialog opened, and cancels it.
void NoteWhereOpened(QString& folder) {
  QTimer::singleShot(0, [&folder] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    folder = dialog->directory().absolutePath();
    dialog->reject();
  });
}

QString Canonical(const QString& folder) { return QFileInfo(folder).canonicalFilePath(); }

}  // namespace

// With no target folder the dialog must open in a folder of the user's, not
// in the working folder, which is the program's own when the Start menu
// starts it.
class FolderDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(QDir::setCurrent(programFolder_.path()));
#ifndef Q_OS_WIN
    // A home of the test's own with a documents folder, and no desktop
    // settings that would name another one.
    qputenv("HOME", home_.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home_.path() + "/.config").toUtf8());
    QVERIFY(QDir(home_.path()).mkpath("Documents"));
#endif
    documents_ = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QVERIFY2(QDir(documents_).exists(), qPrintable(documents_));
  }

  void startFolder_data() {
    QTest::addColumn<QString>("root");
    QTest::addColumn<bool>("inDocuments");
    QTest::newRow("target folder set") << target_.path() << false;
    QTest::newRow("no target folder") << QString() << true;
    QTest::newRow("target folder gone") << target_.path() + "/weg" << true;
  }
  void startFolder() {
    QFETCH(QString, root);
    QFETCH(bool, inDocuments);
    const QString expected = inDocuments ? documents_ : root;
    QCOMPARE(kalvoran::FolderDialogStartFolder(root), expected);

    // The toolkit's own dialog opens there.
    QString openedIn;
    QString chosen;
    NoteWhereOpened(openedIn);
    QVERIFY(!kalvoran::SelectDirectory(nullptr, "Zielverzeichnis w\u00e4hlen", root, chosen));
    QCOMPARE(Canonical(openedIn), Canonical(expected));
    QVERIFY(Canonical(openedIn) != Canonical(programFolder_.path()));
  }

#ifndef Q_OS_WIN
  void homeWhenThereIsNoDocumentsFolder() {
    QVERIFY(QDir(documents_).removeRecursively());
    QCOMPARE(kalvoran::FolderDialogStartFolder(QString()), home_.path());
    QVERIFY(QDir(home_.path()).mkpath("Documents"));
  }
#endif

 private:
  QTemporaryDir programFolder_;
  QTemporaryDir home_;
  QTemporaryDir target_;
  QString documents_;
};

QTEST_MAIN(FolderDialogTest)
#include "folder_dialog_test.moc"
