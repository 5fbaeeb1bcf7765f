/*
 * Appends each shown message and each question to one ordered list, marking which were questions.
 */
#include "RecordingMessages.h"

void RecordingMessages::show(const QString& caption, MessageIcon icon, const QString& text)
{
    m_entries.append({caption, icon, text, false});
}

bool RecordingMessages::askOkCancel(const QString& caption, MessageIcon icon, const QString& text)
{
    m_entries.append({caption, icon, text, true});
    // Scripted answers go first in, first out; none left means OK.
    return m_answers.isEmpty() ? true : m_answers.takeFirst();
}

QStringList RecordingMessages::texts() const
{
    QStringList result;
    for (const Entry& e : m_entries)
        result.append(e.text);
    return result;
}
