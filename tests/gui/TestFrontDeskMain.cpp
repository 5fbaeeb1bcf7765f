// frontdesk as the process tests and scripts run it, with nobody at the desk: every message box and
// question is written to standard error as "message: <caption> | <icon> | <text>" and answered with
// its default button (OK). The shipped program always shows the boxes.
#include "app/FrontDeskMain.h"
#include "core/Messages.h"

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
class StderrMessages final : public Messages
{
public:
    void show(const QString& caption, MessageIcon icon, const QString& text) override
    {
        write(caption, icon, text);
    }
    bool askOkCancel(const QString& caption, MessageIcon icon, const QString& text) override
    {
        write(caption, icon, text);
        return true;
    }

private:
    static void write(const QString& caption, MessageIcon icon, const QString& text)
    {
        const QByteArray line =
            (u"message: "_s + caption + u" | "_s + iconName(icon) + u" | "_s + text + u'\n').toUtf8();
        std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
        std::fflush(stderr);
    }
};
} // namespace

int main(int argc, char* argv[])
{
    StderrMessages messages;
    return frontDeskMain(argc, argv, messages);
}
