#pragma once

#include "core/Messages.h"

class QWidget;

// Message boxes of the desktop program. With FRONTDESK_MESSAGES=stderr every message and question is
// written as one line to standard error and answered with its default button instead, so that
// scripts can run the real program with nobody present.
class DialogMessages final : public Messages
{
public:
    DialogMessages();
    void show(const QString& caption, MessageIcon icon, const QString& text) override;
    bool askOkCancel(const QString& caption, MessageIcon icon, const QString& text) override;

    static bool headless();

private:
    void log(const QString& caption, MessageIcon icon, const QString& text) const;
    bool m_headless;
};
