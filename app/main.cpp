// Start and end of the program: the application object, the main window,
// and the event loop until the window is closed.
#include <QGuiApplication>
#include <QIcon>
#include <memory>

#include "main_form.h"
#include "platform/command_line_paths.h"
#include "process_start.h"
#include "qt_translation.h"
#include "reporting_application.h"
#include "window_hand_over.h"

int main(int argc, char** argv) {
  kalvoran::StartProcess();
  kalvoran::ReportingApplication application(argc, argv);
  // Lets Linux desktops match the window to kalvoran.desktop and its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("kalvoran"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/kalvoran.png")));
  // The program speaks German only; without the file Qt's texts stay English.
  kalvoran::InstallGermanQtTranslation(application);
  const kalvoran::NativePaths paths = kalvoran::CommandLinePaths(argc, argv);
  // One window per user and display: "Senden an", "Öffnen mit" and a
  // drop on the icon reach the window the user set up, not a new one with
  // the defaults.
  kalvoran::WindowHandOver handOver;
  if (kalvoran::HandedToRunningWindow(handOver, kalvoran::WindowInstanceName(), paths)) return 0;
  // Destroyed only after the event loop has returned, which a run inside a
  // drop keeps from happening until the run is over.
  auto form = std::make_unique<kalvoran::TMainForm>();
  form->show();
  // Files handed to the program at its start are converted as one drop, once
  // the event loop runs; files of later starts after them.
  if (!paths.empty()) form->ConvertSoon(paths);
  handOver.SetWindow(form.get());
  return application.exec();
}
