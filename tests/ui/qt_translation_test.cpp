/*
 * Checks that InstallGermanQtTranslation() turns Qt's own texts German, and that it prefers a
 * qtbase_de.qm beside the program to the system's. Both tests go by the path it returns, and an
 * empty one counts as failure.
 */
#include "qt_translation.h"

#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QLibraryInfo>
#include <QtTest>

// Qt's own texts: those of the folder dialog and the key names that menus
// show beside their entries.
class QtTranslationTest : public QObject {
  Q_OBJECT

 private slots:
  void qtSpeaksGerman() {
    const QString loaded = kalvoran::InstallGermanQtTranslation(*QCoreApplication::instance());
    QVERIFY2(!loaded.isEmpty(),
             qPrintable("qtbase_de.qm in none of " + kalvoran::QtTranslationFolders().join(", ")));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Suchen in:"));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "&Choose"),
             QStringLiteral("&Ausw\u00e4hlen"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    QCOMPARE(QKeySequence(QKeySequence::Copy).toString(QKeySequence::NativeText),
             QStringLiteral("Strg+C"));
  }

  // Where the program is deployed with its own copy, that copy is taken.
  void copyBesideTheProgramComesFirst() {
    const QString system =
        QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath("qtbase_de.qm");
    if (!QFile::exists(system)) QSKIP("no qtbase_de.qm of the system to copy");
    QDir beside(QCoreApplication::applicationDirPath());
    QVERIFY(beside.mkpath("translations"));
    const QString copy = beside.filePath("translations/qtbase_de.qm");
    // QFile::copy() does not overwrite, so a copy left by an earlier run would make it fail.
    QFile::remove(copy);
    QVERIFY(QFile::copy(system, copy));
    const QString loaded = kalvoran::InstallGermanQtTranslation(*QCoreApplication::instance());
    // Both paths are resolved while the copy exists, since canonicalFilePath() is empty for a
    // missing file. The copy is removed before the checks, because a failed check leaves the
    // function at once.
    const QString loadedFile = QFileInfo(loaded).canonicalFilePath();
    const QString copiedFile = QFileInfo(copy).canonicalFilePath();
    QFile::remove(copy);
    beside.rmdir("translations");
    // Two empty paths would compare equal.
    QVERIFY(!copiedFile.isEmpty());
    QCOMPARE(loadedFile, copiedFile);
  }
};

QTEST_MAIN(QtTranslationTest)
#include "qt_translation_test.moc"
