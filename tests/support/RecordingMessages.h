#pragma once

#include "core/Messages.h"

#include <QList>
#include <QString>

// Captures every message and answers questions as the test scripted (OK when nothing is scripted).
class RecordingMessages final : public Messages
{
public:
    struct Entry
    {
        QString caption;
        MessageIcon icon;
        QString text;
        bool question;
    };

    void show(const QString& caption, MessageIcon icon, const QString& text) override;
    bool askOkCancel(const QString& caption, MessageIcon icon, const QString& text) override;

    void answerNext(bool ok) { m_answers.append(ok); }
    const QList<Entry>& entries() const { return m_entries; }
    QStringList texts() const;
    void clear() { m_entries.clear(); }

private:
    QList<Entry> m_entries;
    QList<bool> m_answers;
};
