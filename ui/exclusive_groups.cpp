/*
 * Walks a menu tree and ties the entries of each sub-menu that holds nothing but checkable ones
 * into one QActionGroup.
 */
#include "exclusive_groups.h"

#include <QActionGroup>
#include <QMenu>
#include <algorithm>

namespace kalvoran {

void MakeGroupsExclusive(QMenu& menu) {
  for (QAction* entry : menu.actions()) {
    QMenu* group = entry->menu();
    if (!group || group->actions().isEmpty()) continue;
    const QList<QAction*> members = group->actions();
    if (!std::all_of(members.begin(), members.end(),
                     [](const QAction* member) { return member->isCheckable(); })) {
      MakeGroupsExclusive(*group);
      continue;
    }
    // A group on the first entry marks the sub-menu as done, so a repeated call adds no second
    // one.
    if (members.front()->actionGroup()) continue;
    auto* exclusive = new QActionGroup(group);
    exclusive->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (QAction* member : members) exclusive->addAction(member);
  }
}

}  // namespace kalvoran
