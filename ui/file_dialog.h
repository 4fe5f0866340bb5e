#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace kalvoran {

// The way in without a drag: a dialog for one or more files, titled title,
// offering price files first and all files as the other choice, starting
// in folder (the user's Documents folder while it is empty or gone). Empty
// when the user cancels. The dialog stores nothing.
using SelectFilesFunction =
    std::function<QStringList(QWidget* parent, const QString& title, const QString& folder)>;

QStringList SelectFiles(QWidget* parent, const QString& title, const QString& folder);

// The folder the file dialog opens in for folder.
QString FileDialogStartFolder(const QString& folder);

// The dialog's choices of file kinds, the first one chosen at start.
QStringList PriceFileFilters();

}  // namespace kalvoran
