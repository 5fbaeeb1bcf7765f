#pragma once

#include <QString>

#include <functional>

class QWidget;

// Where the operator names a file to save, so that a test can name it instead of a person.
namespace FileChooser {
// The file chosen in a save dialog starting at `suggested`; empty when the operator cancelled.
QString saveFile(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter);
// Tests: `hook` answers instead of the dialog, given the caption and the suggested file.
void setHook(std::function<QString(const QString& caption, const QString& suggested)> hook);
} // namespace FileChooser

// Opens a file with the desktop's default application for its kind.
namespace Desktop {
// False when no application could be started.
bool openFile(const QString& path);
// Tests: `hook` runs instead of the desktop and gives the answer.
void setHook(std::function<bool(const QString& path)> hook);
} // namespace Desktop
