/*
 * Checks that a path in which bytes that were not UTF-8 have become U+FFFD is led back to the file
 * on disk. Files with Latin-1 bytes in their names are made once under a temporary folder, and
 * root_ then holds that folder's path for the lookups and the clean-up. A table row gives a path
 * as dropped, with the result and the path that LookUpReplacedName must return for it. On Windows
 * no files are made and the rows are skipped, so root_ stays empty there.
 */
#include "platform/replaced_name_lookup.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <filesystem>
#include <string>

using kalvoran::LookUpReplacedName;
using Result = kalvoran::ReplacedNameLookup::Result;

Q_DECLARE_METATYPE(Result)

// U+FFFD in UTF-8, as it stands where a name's bytes were not UTF-8.
#define FFFD "\xEF\xBF\xBD"

class ReplacedNameLookupTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
#ifndef Q_OS_WIN
    QVERIFY(dir_.isValid());
    root_ = QFile::encodeName(dir_.path()).toStdString();
    std::error_code error;
    QVERIFY(std::filesystem::create_directory(root_ + "/Ordner\xe4", error));
    // The names decide the results: "A\xe4.DAT" and "A\xf6.DAT" read the same once replaced, so
    // that lookup is ambiguous, while "echt" has a genuine U+FFFD on disk and must be left as it
    // is.
    for (const char* name : {"PREIS\xe4.DAT", "A\xe4.DAT", "A\xf6.DAT", "echt" FFFD ".DAT",
                             "B\xe4\xf6.DAT", "Ordner\xe4/X\xe4.DAT"}) {
      std::FILE* file = std::fopen((root_ + "/" + name).c_str(), "wb");
      QVERIFY(file);
      std::fclose(file);
    }
#endif
  }

  // Qt cannot name these files to remove them with the folder.
  void cleanupTestCase() {
    // A failed QVERIFY on dir_ leaves initTestCase before root_ is set, so an empty root_ means
    // that there is nothing to remove.
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }

  // Paths under the test folder as a drop brings them, with U+FFFD where
  // Latin-1 bytes were.
  void namesAreFoundByHowTheyRead_data() {
    QTest::addColumn<QByteArray>("dropped");
    QTest::addColumn<Result>("result");
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("one byte") << QByteArray("PREIS" FFFD ".DAT") << Result::Found
                              << QByteArray("PREIS\xe4.DAT");
    QTest::newRow("two bytes as one character")
        << QByteArray("B" FFFD ".DAT") << Result::Found << QByteArray("B\xe4\xf6.DAT");
    QTest::newRow("two bytes as two characters")
        << QByteArray("B" FFFD FFFD ".DAT") << Result::Found << QByteArray("B\xe4\xf6.DAT");
    QTest::newRow("in a folder that is replaced too")
        << QByteArray("Ordner" FFFD "/X" FFFD ".DAT") << Result::Found
        << QByteArray("Ordner\xe4/X\xe4.DAT");
    QTest::newRow("several read the same")
        << QByteArray("A" FFFD ".DAT") << Result::Ambiguous << QByteArray("A" FFFD ".DAT");
    QTest::newRow("a real U+FFFD")
        << QByteArray("echt" FFFD ".DAT") << Result::Unchanged << QByteArray("echt" FFFD ".DAT");
    QTest::newRow("nothing reads the same")
        << QByteArray("FEHLT" FFFD ".DAT") << Result::Unchanged << QByteArray("FEHLT" FFFD ".DAT");
    QTest::newRow("nothing replaced")
        << QByteArray("PREISE.DAT") << Result::Unchanged << QByteArray("PREISE.DAT");
  }
  void namesAreFoundByHowTheyRead() {
#ifdef Q_OS_WIN
    QSKIP("Windows names are UTF-16; none is replaced on the way");
#else
    QFETCH(QByteArray, dropped);
    QFETCH(Result, result);
    QFETCH(QByteArray, path);
    const auto lookup = LookUpReplacedName(root_ + "/" + dropped.toStdString());
    QCOMPARE(lookup.result, result);
    QCOMPARE(QByteArray::fromStdString(lookup.path), QByteArray::fromStdString(root_) + "/" + path);
    // An ambiguous name comes back as it was dropped; both candidates lie directly in root_, which
    // is therefore the folder expected.
    if (result == Result::Ambiguous) QCOMPARE(lookup.folder, root_);
#endif
  }

 private:
  QTemporaryDir dir_;
  std::string root_;
};

QTEST_GUILESS_MAIN(ReplacedNameLookupTest)
#include "replaced_name_lookup_test.moc"
