/*
 * Routes save-file choices and desktop file opening through process-wide std::function hooks that
 * tests can install. When a hook is empty, the real Qt file dialog or QDesktopServices is used.
 */
#include "FileChooser.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

namespace {
std::function<QString(const QString&, const QString&)>& chooserHook()
{
    // A function-local static, created on first use, so the hook lives for the whole process and
    // stays set until it is replaced with an empty function.
    static std::function<QString(const QString&, const QString&)> instance;
    return instance;
}

std::function<bool(const QString&)>& desktopHook()
{
    static std::function<bool(const QString&)> instance;
    return instance;
}
} // namespace

QString FileChooser::saveFile(QWidget* parent, const QString& caption, const QString& suggested,
                              const QString& filter)
{
    // The hook gets neither the parent nor the filter, and its answer, empty or not, is returned
    // as it is.
    if (chooserHook())
        return chooserHook()(caption, suggested);
    return QFileDialog::getSaveFileName(parent, caption, suggested, filter);
}

void FileChooser::setHook(std::function<QString(const QString&, const QString&)> hook)
{
    chooserHook() = std::move(hook);
}

bool Desktop::openFile(const QString& path)
{
    if (desktopHook())
        return desktopHook()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void Desktop::setHook(std::function<bool(const QString&)> hook)
{
    desktopHook() = std::move(hook);
}
