#pragma once

#include "core/Messages.h"

class QWidget;

// Message boxes of the desktop program, always: the tests' build of the program hands in messages of
// its own instead.
class DialogMessages final : public Messages
{
public:
    void show(const QString& caption, MessageIcon icon, const QString& text) override;
    bool askOkCancel(const QString& caption, MessageIcon icon, const QString& text) override;
};
