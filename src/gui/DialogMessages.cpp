#include "DialogMessages.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
QMessageBox::Icon boxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}
} // namespace

DialogMessages::DialogMessages() : m_headless(headless()) {}

bool DialogMessages::headless()
{
    return qEnvironmentVariable("FRONTDESK_MESSAGES") == u"stderr"_s;
}

void DialogMessages::log(const QString& caption, MessageIcon icon, const QString& text) const
{
    const QByteArray line =
        (u"message: "_s + caption + u" | "_s + iconName(icon) + u" | "_s + text + u'\n').toUtf8();
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
}

void DialogMessages::show(const QString& caption, MessageIcon icon, const QString& text)
{
    if (m_headless) {
        log(caption, icon, text);
        return;
    }
    QMessageBox box(boxIcon(icon), caption, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

bool DialogMessages::askOkCancel(const QString& caption, MessageIcon icon, const QString& text)
{
    if (m_headless) {
        log(caption, icon, text);
        return true;
    }
    QMessageBox box(boxIcon(icon), caption, text, QMessageBox::Ok | QMessageBox::Cancel,
                    QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
}
