/*
 * Sends each modal dialog through the test hook when one is set, otherwise through the dialog's
 * own exec.
 */
#include "Modal.h"

#include <QDialog>

namespace {
std::function<int(QDialog&)>& hook()
{
    static std::function<int(QDialog&)> instance;
    return instance;
}
} // namespace

int Modal::exec(QDialog& dialog)
{
    if (hook())
        return hook()(dialog);
    return dialog.exec();
}

void Modal::setHook(std::function<int(QDialog&)> h)
{
    hook() = std::move(h);
}
