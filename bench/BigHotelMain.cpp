// big_hotel HOME PASSWORD: makes an installation in HOME (a folder that does not exist yet) whose first
// operator "1" has PASSWORD, and fills it with the hotel of BigHotel.h, its history ending now. For
// timing the command line's listings on a hotel with a long history (bench/listings).

#include "BigHotel.h"
#include "FixedClock.h"
#include "RecordingMessages.h"
#include "core/Random.h"
#include "core/db/TDm.h"
#include "core/ops/desk/InstallationMaker.h"
#include "core/settings/CardTypeNames.h"
#include "core/settings/TMyXml.h"

#include <QCoreApplication>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: big_hotel HOME PASSWORD\n");
        return 2;
    }
    FixedClock clock;
    SeededRandom random(17);
    InstallationRequest request;
    request.home = arguments.at(1);
    request.adminPassword = arguments.at(2);
    const InstallationReport made = makeInstallation(request, clock, random);
    if (!made.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(made.error));
        return 1;
    }
    RecordingMessages messages;
    TDm dm(Installation(request.home), messages, clock, random);
    if (!dm.DataModuleCreate()) {
        std::fprintf(stderr, "%s\n", qPrintable(messages.texts().join(u'\n')));
        return 1;
    }
    const CardTypeNames names = CardTypeNames::read(*dm.stores().LanguageStore());
    QDateTime now = QDateTime::currentDateTime();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    fillBigHotel(dm.db(), now, names.guest());
    return 0;
}
