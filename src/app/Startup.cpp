#include "Startup.h"
#include "InitHome.h"

#include "core/Clock.h"
#include "core/Random.h"
#include "core/card/CardTransactions.h"
#include "core/db/PasswordHash.h"
#include "core/db/TDm.h"
#include "core/ops/CardLayer.h"
#include "gui/DialogMessages.h"
#include "gui/FrontDeskApplication.h"
#include "gui/Modal.h"
#include "gui/QtTranslation.h"
#include "gui/TFmLogin.h"
#include "gui/TFmMain.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QLockFile>
#include <QStandardPaths>

#include <exception>

using namespace Qt::StringLiterals;

namespace {
QString instanceLockPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + u"/Tavrinel.lock"_s;
}

// Operator 1's password for a new installation, typed twice; empty when the operator gives up.
QString askFirstPassword(const QString& folder, DialogMessages& messages)
{
    for (;;) {
        QString typed[2];
        for (int i = 0; i < 2; ++i) {
            QInputDialog dialog;
            dialog.setWindowTitle(u"New installation"_s);
            dialog.setLabelText(
                i == 0 ? u"A new installation is made in %1.\nOperator 1 (Administrator) "
                         u"password, at least %2 characters:"_s.arg(QDir::toNativeSeparators(folder))
                             .arg(kMinPasswordLength)
                       : u"The same password again:"_s);
            dialog.setTextEchoMode(QLineEdit::Password);
            if (Modal::exec(dialog) != QDialog::Accepted)
                return {};
            typed[i] = dialog.textValue();
        }
        if (!passwordLongEnough(typed[0]))
            messages.show(u"Error"_s, MessageIcon::Error,
                          u"The password needs at least %1 characters."_s.arg(kMinPasswordLength));
        else if (typed[0] != typed[1])
            messages.show(u"Error"_s, MessageIcon::Error, u"The two passwords differ."_s);
        else
            return typed[0];
    }
}

// An installed program's first start: its default folder does not exist yet and is made as
// --init-home makes one, operator 1's password asked here rather than generated and printed where no
// one reads it. A folder given with --home is never made: a mistyped folder is an error to see.
enum class FirstStart
{
    Made,
    GivenUp,
    Failed
};

FirstStart makeFirstInstallation(const QString& home, DialogMessages& messages)
{
    const QString password = askFirstPassword(home, messages);
    if (password.isEmpty())
        return FirstStart::GivenUp;
    const InstallationReport report = makeHome(home, false, password);
    if (!report.ok) {
        messages.show(u"Error"_s, MessageIcon::Error, report.error);
        return FirstStart::Failed;
    }
    return FirstStart::Made;
}
} // namespace

int runFrontDesk(FrontDeskApplication& app, const QString& home)
{
    DialogMessages messages;
    QApplication::setApplicationDisplayName(u"Front Desk"_s);
    try {
        QLockFile instance(instanceLockPath());
        instance.setStaleLockTime(0);
        if (!instance.tryLock(0)) {
            messages.show(u"Error"_s, MessageIcon::Error,
                          u"Please note that the software is already running. Do not open it again."_s);
            return 1;
        }

        SystemClock clock;
        SeededRandom random(freshSeed());
        const QString folder =
            home.isEmpty() ? Installation::defaultFolder(QApplication::applicationDirPath()) : home;
        if (home.isEmpty() && !QFileInfo::exists(Installation(folder).configFile()) &&
            !Installation::sharedFilesFolder(QApplication::applicationDirPath()).isEmpty()) {
            const FirstStart made = makeFirstInstallation(folder, messages);
            if (made != FirstStart::Made)
                return made == FirstStart::GivenUp ? 0 : 1;
        }
        TDm dm(Installation(folder), messages, clock, random);
        if (!dm.DataModuleCreate())
            return 1;
        QtTranslation::follow(dm);

        {
            TFmLogin login(dm, {});
            if (Modal::exec(login) != QDialog::Accepted)
                return 0;
        }

        // The hotel's code exists before the card layer, which lives for the whole run, reads it.
        prepareHotelCode(dm);
        const CardLayer layer = openCardLayer(dm);
        TFmMain main(dm, *layer.cards);
        main.showMaximized();
        return app.exec();
    } catch (const std::exception& e) {
        qWarning("frontdesk: %s", e.what());
        messages.show(u"Error"_s, MessageIcon::Error, u"Application Terminate."_s);
        return 1;
    }
}
