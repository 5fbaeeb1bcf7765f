#include "PasswordPrompt.h"

#include <cstdio>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace {
// Restores the terminal however the reading ends.
class EchoOff
{
public:
    EchoOff()
    {
        m_ok = tcgetattr(STDIN_FILENO, &m_saved) == 0;
        if (!m_ok)
            return;
        termios quiet = m_saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        m_ok = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff()
    {
        if (m_ok)
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;
    bool ok() const { return m_ok; }

private:
    termios m_saved{};
    bool m_ok = false;
};
} // namespace

namespace {
std::optional<QString> typedSecret(const QString& prompt)
{
    if (!isatty(STDIN_FILENO))
        return std::nullopt;

    // Echo goes off before the prompt shows: a password typed or pasted the moment it shows is then
    // neither echoed nor flushed away with the input that came before the prompt.
    const EchoOff echoOff;
    // Typed text must never be shown, so a terminal that cannot stop echoing gets no prompt at all.
    if (!echoOff.ok())
        return std::nullopt;
    const QByteArray text = prompt.toUtf8();
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stderr);
    std::fflush(stderr);
    std::string line;
    for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar())
        line.push_back(static_cast<char>(c));
    return QString::fromStdString(line);
}
} // namespace

std::optional<QString> operatorPassword(const QString& prompt)
{
    if (qEnvironmentVariableIsSet("FRONTDESK_PASSWORD"))
        return qEnvironmentVariable("FRONTDESK_PASSWORD");
    return typedSecret(prompt);
}

std::optional<QString> scriptToken()
{
    if (qEnvironmentVariableIsSet("FRONTDESK_TOKEN"))
        return qEnvironmentVariable("FRONTDESK_TOKEN");
    return std::nullopt;
}

std::optional<QString> newOperatorPassword(const QString& prompt, const QString& again)
{
    if (qEnvironmentVariableIsSet("FRONTDESK_NEW_PASSWORD"))
        return qEnvironmentVariable("FRONTDESK_NEW_PASSWORD");
    const std::optional<QString> first = typedSecret(prompt);
    if (!first)
        return std::nullopt;
    const std::optional<QString> second = typedSecret(again);
    if (!second || *second != *first)
        return std::nullopt;
    return first;
}
