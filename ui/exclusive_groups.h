#pragma once

class QMenu;

namespace kalvoran {

// Makes every sub-menu of menu whose entries are all checkable one
// exclusive group, drawn with radio marks as an exclusive QActionGroup is:
// exactly one entry is checked, and clicking it leaves it checked. Groups
// added later are found the same way, by what they are.
void MakeGroupsExclusive(QMenu& menu);

}  // namespace kalvoran
