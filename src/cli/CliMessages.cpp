/*
 * Each shown text is kept in order and, when a stream is given, written at once as one flushed
 * UTF-8 line; every question answers Cancel.
 */
#include "CliMessages.h"

void CliMessages::show(const QString&, MessageIcon, const QString& text)
{
    m_texts.append(text);
    if (!m_err)
        return;
    const QByteArray line = text.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), m_err);
    std::fflush(m_err);
}

bool CliMessages::askOkCancel(const QString& caption, MessageIcon icon, const QString& text)
{
    show(caption, icon, text);
    return false;
}
