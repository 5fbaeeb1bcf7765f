#pragma once

#include "FixedClock.h"
#include "RecordingMessages.h"
#include "TestInstallation.h"
#include "core/Random.h"
#include "core/db/TDm.h"
#include "gui/Modal.h"

#include <gtest/gtest.h>

// A data module opened on a fresh installation, with recorded messages, as the program has it after
// start-up and before login.
class WindowFixture : public ::testing::Test
{
protected:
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

    TestInstallation installation;
    RecordingMessages messages;
    FixedClock clock;
    SeededRandom random{1};
    std::unique_ptr<TDm> dm;
};
