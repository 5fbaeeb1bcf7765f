/*
 * Runs the desktop program on one installation. A lock file in the runtime or temporary folder
 * keeps a second copy from starting. An installed program with no configuration file yet has its
 * folder made first. Then the data module is created, the operator logs in, and the main window
 * runs the event loop until the end. A std::exception from any of these steps is logged and shown
 * as a termination message, with exit code 1.
 */
#include "Startup.h"
#include "FirstStart.h"

#include "core/Clock.h"
#include "core/Messages.h"
#include "core/Random.h"
#include "core/card/CardTransactions.h"
#include "core/db/TDm.h"
#include "core/ops/desk/CardLayer.h"
#include "gui/FrontDeskApplication.h"
#include "gui/LoginDialog.h"
#include "gui/MainWindow.h"
#include "gui/Modal.h"
#include "gui/QtTranslation.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <exception>

using namespace Qt::StringLiterals;

namespace {
QString instanceLockPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // RuntimeLocation can come back empty, so the temporary folder is the fallback.
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + u"/Tavrinel.lock"_s;
}
} // namespace

int runFrontDesk(FrontDeskApplication& app, const QString& home, Messages& messages)
{
    QApplication::setApplicationDisplayName(u"Front Desk"_s);
    try {
        QLockFile instance(instanceLockPath());
        instance.setStaleLockTime(0);
        // A zero timeout returns at once instead of waiting. `instance` holds the lock until it
        // goes out of scope when runFrontDesk returns.
        if (!instance.tryLock(0)) {
            messages.show(u"Error"_s, MessageIcon::Error,
                          u"Please note that the software is already running. Do not open it again."_s);
            return 1;
        }

        SystemClock clock;
        SeededRandom random(freshSeed());
        const QString folder =
            home.isEmpty() ? Installation::defaultFolder(QApplication::applicationDirPath()) : home;
        // The first-start path needs three things: no --home was given, the default folder has no
        // configuration file, and a shared-files folder exists beside the program.
        if (home.isEmpty() && !QFileInfo::exists(Installation(folder).configFile()) &&
            !Installation::sharedFilesFolder(QApplication::applicationDirPath()).isEmpty()) {
            const FirstStart made = makeFirstInstallation(folder, messages);
            // Giving up ends quietly with 0, and a failed installation ends with 1.
            if (made != FirstStart::Made)
                return made == FirstStart::GivenUp ? 0 : 1;
        }
        TDm dm(Installation(folder), messages, clock, random);
        if (!dm.DataModuleCreate())
            return 1;
        QtTranslation::follow(dm);

        {
            LoginDialog login(dm, {});
            // A cancelled login exits with 0 before any card layer or window exists.
            if (Modal::exec(login) != QDialog::Accepted)
                return 0;
        }

        // The hotel's code exists before the card layer, which lives for the whole run, reads it.
        prepareHotelCode(dm);
        // `layer` is declared before `main`, so it outlives the window that uses `*layer.cards`.
        const CardLayer layer = openCardLayer(dm);
        MainWindow main(dm, *layer.cards);
        main.showMaximized();
        return app.exec();
    } catch (const std::exception& e) {
        qWarning("frontdesk: %s", e.what());
        messages.show(u"Error"_s, MessageIcon::Error, u"Application Terminate."_s);
        return 1;
    }
}
