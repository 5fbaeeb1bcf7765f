#pragma once

#include "FixedClock.h"
#include "RecordingMessages.h"
#include "TestInstallation.h"
#include "core/Random.h"
#include "core/card/CardTransactions.h"
#include "core/db/TDm.h"
#include "core/encoder/SimEncoder.h"
#include "core/encoder/VirtualCardStore.h"
#include "core/ops/CardLayer.h"
#include "gui/Modal.h"

#include <gtest/gtest.h>

// A data module opened on a fresh installation, with recorded messages, as the program has it after
// start-up and before login.
class WindowFixture : public ::testing::Test
{
protected:
    // With `demo`, the installation holds the demo hotel.
    explicit WindowFixture(bool demo = false) : installation(demo) {}

    void SetUp() override
    {
        ASSERT_TRUE(installation.ok()) << installation.error().toStdString();
        dm = std::make_unique<TDm>(Installation(installation.home()), messages, clock, random);
        ASSERT_TRUE(dm->DataModuleCreate()) << messages.texts().join(u'\n').toStdString();
    }
    void TearDown() override { Modal::setHook({}); }

    void logInAs(const QString& id, const QString& name)
    {
        dm->session().CurrentStaffID = id;
        dm->session().CurrentStaffName = name;
    }
    QString text(TextKey key) const { return dm->text(key); }
    // The desk's start-up step before any card is written: the hotel's code, on the card layer.
    void prepareCardLayer() { cards.setHotelCode(prepareHotelCode(*dm)); }

    TestInstallation installation;
    RecordingMessages messages;
    FixedClock clock;
    SeededRandom random{1};
    std::unique_ptr<TDm> dm;
    // The virtual encoder over the installation's card store, and the program's card layer on it.
    VirtualCardStore cardStore{installation.path(QStringLiteral("cards"))};
    SimEncoder encoder{installation.path(QStringLiteral("cards"))};
    CardTransactions cards{encoder, QString()};
};
