#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace kalvoran {

// The way in without a drag: a dialog for one or more files, titled title,
// offering price files first and all files as the other choice, starting
// in folder (the system chooses when it is empty). Empty when the user
// cancels.
using SelectFilesFunction =
    std::function<QStringList(QWidget* parent, const QString& title, const QString& folder)>;

QStringList SelectFiles(QWidget* parent, const QString& title, const QString& folder);

// The dialog's choices of file kinds, the first one chosen at start.
QStringList PriceFileFilters();

}  // namespace kalvoran
