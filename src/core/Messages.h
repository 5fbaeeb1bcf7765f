#pragma once

#include <QString>

enum class MessageIcon
{
    Information,
    Warning,
    Error,
    Question
};

// Shows message boxes and asks questions. The desktop shows dialogs, the command line prints,
// tests record; nothing in core knows which.
class Messages
{
public:
    virtual ~Messages() = default;
    virtual void show(const QString& caption, MessageIcon icon, const QString& text) = 0;
    // An OK/Cancel question; true for OK.
    virtual bool askOkCancel(const QString& caption, MessageIcon icon, const QString& text) = 0;
};

QString iconName(MessageIcon icon);
