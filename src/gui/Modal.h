#pragma once

#include <functional>

class QDialog;

// Every modal window of the program is opened through here, so that a test can drive the window that
// comes up instead of waiting for a person.
namespace Modal {
int exec(QDialog& dialog);
// Tests: run `hook` instead of the dialog's own event loop; its result is the dialog's result.
void setHook(std::function<int(QDialog&)> hook);
} // namespace Modal
