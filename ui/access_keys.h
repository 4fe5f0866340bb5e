#pragma once

#include <QString>

class QAction;
class QMenu;
class QMenuBar;

namespace kalvoran {

// Access keys as Windows menus have them (Alt+Z, then a letter): every
// entry of a menu bar and of its menus gets the first letter or digit of
// its text that no other entry of its menu has, the start of a word first,
// then a capital, then any. A text that names its key ("&Zielformat")
// keeps it. Entries added later get one the next time their menu opens.
void AssignAccessKeys(QMenuBar& bar);
void AssignAccessKeys(QMenu& menu);

// An entry whose text is data, such as a folder, is shown as it is and gets
// no access key.
void ShowTextAsData(QAction& action);

// The text as the menu draws it: without the access key's marker, "&&" as
// one "&".
QString WithoutAccessKey(const QString& text);

}  // namespace kalvoran
