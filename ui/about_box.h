#pragma once

#include <QString>

class QMessageBox;
class QWidget;

namespace kalvoran {

// "Über Kalvoran": the program's version, what it does, and its licence,
// whose whole text is a click away. The box takes no input from the window
// away, so a run goes on while it is open.
QMessageBox* ShowAboutBox(QWidget* parent);

QString AboutText();

}  // namespace kalvoran
