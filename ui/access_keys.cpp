/*
 * Gives menu entries access keys by writing "&" markers into their texts. The walk goes from the
 * bar down through the submenus, and each menu has its own set of taken keys. A property on an
 * action exempts it; one on a menu keeps its aboutToShow connection single.
 */
#include "access_keys.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

namespace kalvoran {
namespace {

const char* const kTextIsData = "kalvoranTextIsData";

// The key a text names, or a null character.
QChar MarkedKey(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != QLatin1Char('&')) continue;
    if (text[i + 1] == QLatin1Char('&')) {
      // Steps over both characters of "&&", so "R&&D &Neu" yields "n" and not "d".
      ++i;
      continue;
    }
    return text[i + 1].toLower();
  }
  return {};
}

// Where the key goes in the text as shown, or -1 when every letter and
// digit is taken.
qsizetype ChooseKey(const QString& shown, const QSet<QChar>& taken) {
  const auto free = [&](qsizetype i) {
    return shown[i].isLetterOrNumber() && !taken.contains(shown[i].toLower());
  };
  // With "s" and "a" taken, "Save As" fails on word starts and capitals, and the last pass returns
  // 2, the "v".
  for (qsizetype i = 0; i < shown.size(); ++i) {
    const bool wordStart = i == 0 || !shown[i - 1].isLetterOrNumber();
    if (wordStart && free(i)) return i;
  }
  for (qsizetype i = 0; i < shown.size(); ++i) {
    if (shown[i].isUpper() && free(i)) return i;
  }
  for (qsizetype i = 0; i < shown.size(); ++i) {
    if (free(i)) return i;
  }
  return -1;
}

void AssignAmong(const QList<QAction*>& entries) {
  QSet<QChar> taken;
  QList<QAction*> without;
  // Marked keys are gathered before any is handed out, so an entry further down keeps its own key.
  for (QAction* entry : entries) {
    if (entry->isSeparator() || entry->property(kTextIsData).toBool()) continue;
    const QChar key = MarkedKey(entry->text());
    if (key.isNull()) {
      without << entry;
    } else {
      taken.insert(key);
    }
  }
  for (QAction* entry : without) {
    const QString shown = WithoutAccessKey(entry->text());
    const qsizetype at = ChooseKey(shown, taken);
    if (at < 0) continue;
    taken.insert(shown[at].toLower());
    QString marked = shown;
    marked.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // Every "&" before the key became two.
    const qsizetype ampersandsBefore = shown.left(at).count(QLatin1Char('&'));
    // For "R&D" with "r" taken, at is 2 and one ampersand precedes it: the marker goes in at 3,
    // giving "R&&&D".
    marked.insert(at + ampersandsBefore, QLatin1Char('&'));
    entry->setText(marked);
  }
}

}  // namespace

void AssignAccessKeys(QMenuBar& bar) {
  AssignAmong(bar.actions());
  for (QAction* entry : bar.actions()) {
    if (QMenu* menu = entry->menu()) AssignAccessKeys(*menu);
  }
}

void AssignAccessKeys(QMenu& menu) {
  AssignAmong(menu.actions());
  for (QAction* entry : menu.actions()) {
    if (QMenu* sub = entry->menu()) AssignAccessKeys(*sub);
  }
  // Once per menu: entries added later get their keys when it opens.
  if (!menu.property("kalvoranAccessKeys").toBool()) {
    menu.setProperty("kalvoranAccessKeys", true);
    // The menu is also the connection's context, so the captured reference cannot outlive it.
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&menu] { AssignAmong(menu.actions()); });
  }
}

void ShowTextAsData(QAction& action) { action.setProperty(kTextIsData, true); }

QString WithoutAccessKey(const QString& text) {
  QString shown;
  shown.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    // Drops a marker and keeps the character after it; a lone "&" at the very end stays.
    if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
}

}  // namespace kalvoran
