// The file and folder dialogs leave nothing behind: no QtProject.conf under
// the user's home on Linux, no QtProject key in the registry on Windows,
// and another Qt program's dialog settings stay as they were. The file
// dialog opens in the folder of the price files dropped or chosen last,
// else in Documents, never in the program's own folder.
#include "file_dialog.h"

#include <QDirIterator>
#include <QFileDialog>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "folder_dialog.h"
#include "form_controls.h"
#include "main_form.h"
#include "platform/user_settings_store.h"
#include "price_files.h"

using namespace kalvoran;
using namespace kalvoran::testing;

namespace {

// Cancels the next modal dialog once it is up, noting where it opened.
void CancelNextDialog(QString* openedIn = nullptr) {
  auto* poll = new QTimer;
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, [poll, openedIn] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    if (openedIn) *openedIn = QFileInfo(dialog->directory().absolutePath()).canonicalFilePath();
    dialog->reject();
    poll->deleteLater();
  });
  poll->start();
}

[[maybe_unused]] QStringList FilesUnder(const QString& folder) {
  QStringList files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) files << it.next();
  return files;
}

QStringList QtProjectKeys() { return QSettings(QSettings::UserScope, "QtProject").allKeys(); }

using Dialog = std::function<void(QWidget*)>;

}  // namespace

Q_DECLARE_METATYPE(Dialog)

class FileDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(QDir::setCurrent(programFolder_.path()));
#ifndef Q_OS_WIN
    // A home of the test's own, its settings folder empty.
    qputenv("HOME", home_.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home_.path() + "/.config").toUtf8());
    QVERIFY(QDir(home_.path()).mkpath("Documents"));
    QVERIFY(QDir(home_.path()).mkpath(".config"));
#endif
    QVERIFY2(QtProjectKeys().isEmpty(), "the test needs a user without Qt dialog settings");
#ifdef Q_OS_WIN
    // The empty key that asking made, and any an earlier program left.
    kalvoran::RemoveEmptyUserSettingsStore("QtProject");
#endif
  }

  void dialogsStoreNothing_data() {
    QTest::addColumn<Dialog>("dialog");
    QTest::newRow("file dialog") << Dialog([](QWidget* parent) {
      SelectFiles(parent, QStringLiteral("Preisdateien w\u00e4hlen"), QString());
    });
    QTest::newRow("folder dialog") << Dialog([](QWidget* parent) {
      QString chosen;
      SelectDirectory(parent, QStringLiteral("Zielverzeichnis w\u00e4hlen"), QString(), chosen);
    });
  }
  void dialogsStoreNothing() {
    QFETCH(Dialog, dialog);
    QWidget parent;
    for (int i = 0; i < 2; ++i) {
      CancelNextDialog();
      dialog(&parent);
    }
#ifdef Q_OS_WIN
    // Before any QSettings of QtProject, which would make the key itself.
    {
      QSettings software(QStringLiteral("HKEY_CURRENT_USER\\Software"), QSettings::NativeFormat);
      QVERIFY(!software.childGroups().contains(QStringLiteral("QtProject")));
    }
#else
    QCOMPARE(FilesUnder(home_.path() + "/.config"), QStringList());
#endif
    QCOMPARE(QtProjectKeys(), QStringList());
#ifdef Q_OS_WIN
    kalvoran::RemoveEmptyUserSettingsStore("QtProject");
#endif
  }

  // Another Qt program of the user's keeps its dialog's history and its
  // own settings.
  void otherProgramsSettingsStay() {
    {
      QSettings other(QSettings::UserScope, "QtProject");
      other.setValue("FileDialog/history", QStringList{"file:///home/x/Bilder"});
      other.setValue("FileDialog/lastVisited", "file:///home/x/Bilder");
      other.setValue("Anderes/Wert", 7);
    }
    CancelNextDialog();
    SelectFiles(nullptr, QStringLiteral("Preisdateien w\u00e4hlen"), programFolder_.path());
    QSettings after(QSettings::UserScope, "QtProject");
    QCOMPARE(after.allKeys(),
             (QStringList{"Anderes/Wert", "FileDialog/history", "FileDialog/lastVisited"}));
    QCOMPARE(after.value("FileDialog/history").toStringList(),
             QStringList{"file:///home/x/Bilder"});
    QCOMPARE(after.value("FileDialog/lastVisited").toString(),
             QStringLiteral("file:///home/x/Bilder"));
    after.clear();
    after.sync();
#ifdef Q_OS_WIN
    kalvoran::RemoveEmptyUserSettingsStore("QtProject");
#else
    QFile::remove(after.fileName());
#endif
  }

  // The dialog of the drop area opens in Documents at first, then in the
  // folder of the price files of the last drop or choice; a drop of
  // folders, or a target folder chosen elsewhere, changes nothing.
  void fileDialogOpensWhereThePriceFilesAre() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QCOMPARE(FileDialogStartFolder(QString()), documents);
    QCOMPARE(FileDialogStartFolder(prices_.path() + "/weg"), documents);

    TMainForm form;
    QStringList askedIn;
    QStringList answer;
    form.SelectFiles = [&](QWidget*, const QString&, const QString& folder) {
      askedIn << folder;
      return std::exchange(answer, {});
    };
    const auto activate = [&] { emit DropTarget1Of(form)->activated(); };
    QVERIFY(WritePd2012File(prices_.filePath("A.DAT"), 1));
    QVERIFY(QDir(prices_.path()).mkdir("andere"));
    QVERIFY(WritePd2012File(prices_.filePath("andere/B.DAT"), 1));

    activate();
    form.DropTarget1DragDrop(QStringList{Native(prices_.filePath("A.DAT"))});
    activate();
    form.SetZielVerzeichnis(Native(programFolder_.path()).toStdString());
    form.DropTarget1DragDrop(QStringList{Native(prices_.filePath("andere"))});
    activate();
    answer = QStringList{prices_.filePath("andere/B.DAT")};
    activate();
    QTRY_VERIFY(QFile::exists(programFolder_.filePath("B.DAT.csv")));
    activate();
    QCOMPARE(askedIn, (QStringList{QString(), Native(prices_.path()), Native(prices_.path()),
                                   Native(prices_.path()), Native(prices_.filePath("andere"))}));
  }

 private:
  QTemporaryDir programFolder_;
  QTemporaryDir home_;
  QTemporaryDir prices_;
};

QTEST_MAIN(FileDialogTest)
#include "file_dialog_test.moc"
