#pragma once

#include "FixedClock.h"
#include "QtPrinters.h"
#include "RecordingMessages.h"
#include "TestInstallation.h"
#include "core/Random.h"
#include "core/card/CardTransactions.h"
#include "core/db/Database.h"
#include "core/db/TDm.h"
#include "core/encoder/SimEncoder.h"
#include "core/ops/hotel/HotelRows.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

// A front desk as the program has it after start-up and before login: a fresh installation (with
// the demo hotel when asked), the data module started on it with recorded messages, a still clock
// (2024-05-10 14:30:15) and the random source `Source` for card numbers and the authorization code,
// and the card layer over the installation's virtual encoder, not yet open.
//
// A fixture instantiated with FRONTDESK_ON_BOTH_BACKENDS runs its TEST_P tests on SQLite and on the
// test server; its TEST_F tests, and every other fixture's, run on SQLite.
template <class Source>
class DeskFixtureOf : public ::testing::Test, public ::testing::WithParamInterface<Backend>
{
public:
    template <class... SourceArguments>
    explicit DeskFixtureOf(bool demo, SourceArguments&&... source)
        : installation(demo), random(std::forward<SourceArguments>(source)...)
    {}

    void SetUp() override
    {
        FRONTDESK_SKIP_WITHOUT_SERVER();
        ASSERT_TRUE(installation.ok()) << installation.error().toStdString();
        dm = std::make_unique<TDm>(Installation(installation.home()), messages, clock, random);
        // The code from the same source as the card numbers, so that a test's cards stay the same.
        dm->useSecretRandom(random);
        ASSERT_TRUE(dm->DataModuleCreate()) << messages.texts().join(u'\n').toStdString();
    }

    // Generates the hotel's code as the main window does, gives it to the card layer and opens the
    // encoder.
    void openCardLayer()
    {
        dm->SetAuthCard_Code();
        hotel = dm->GetAuthCard_Code();
        cards.setHotelCode(hotel);
        ASSERT_TRUE(cards.OpenEncoder());
    }
    void logInAs(const QString& id, const QString& name)
    {
        dm->session().CurrentStaffID = id;
        dm->session().CurrentStaffName = name;
    }

    Database& db() { return dm->db(); }
    QString text(TextKey key) const { return dm->text(key); }

    // The hotel's structure, stored as the settings window and the installation maker store it.
    void addBuilding(const QString& name, const QString& address)
    {
        HotelRows::addBuilding(db(), name, address);
    }
    void addFloor(const QString& building, const QString& floor, const QString& address)
    {
        HotelRows::addFloor(db(), building, floor, address);
    }
    // A room whose id is its name.
    void addRoom(const QString& building, const QString& floor, const QString& room, const QString& address,
                 const QString& type = QStringLiteral("Standard"), bool suite = false)
    {
        HotelRows::addRoom(db(), {room, building, floor, room, address, type, suite, QString()});
    }
    void addGroupRoom(const QString& building, const QString& group, const QString& address,
                      const QString& room)
    {
        HotelRows::addGroupRoom(db(), building, group, address, room);
    }

    TestInstallation installation;
    RecordingMessages messages;
    FixedClock clock;
    Source random;
    std::unique_ptr<TDm> dm;
    SimEncoder encoder{installation.path(QStringLiteral("cards"))};
    CardTransactions cards{encoder, QString()};
    QString hotel;
};

using DeskFixture = DeskFixtureOf<SeededRandom>;
