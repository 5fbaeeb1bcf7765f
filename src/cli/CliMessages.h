#pragma once

#include "core/Messages.h"

#include <QStringList>

#include <cstdio>

// The command line's message boxes: each text becomes one plain line on standard error (no caption,
// no icon), and is kept for the JSON document. Nobody is there to answer a question, so every
// question is answered Cancel.
class CliMessages final : public Messages
{
public:
    // Without `err` the texts are only kept.
    explicit CliMessages(std::FILE* err) : m_err(err) {}

    void show(const QString& caption, MessageIcon icon, const QString& text) override;
    bool askOkCancel(const QString& caption, MessageIcon icon, const QString& text) override;

    // Every text shown so far, in order.
    const QStringList& texts() const { return m_texts; }

private:
    std::FILE* m_err;
    QStringList m_texts;
};
