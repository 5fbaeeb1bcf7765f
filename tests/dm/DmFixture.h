#pragma once

#include "FixedClock.h"
#include "RecordingMessages.h"
#include "TestInstallation.h"
#include "core/Random.h"
#include "core/db/TDm.h"
#include "core/db/YesNo.h"

#include <QList>
#include <gtest/gtest.h>

// Draws the numbers a test scripted, in order; 0 once they run out.
class ScriptedRandom final : public Random
{
public:
    int bounded(int low, int high) override
    {
        const int value = m_values.isEmpty() ? 0 : m_values.takeFirst();
        EXPECT_GE(value, low);
        EXPECT_LE(value, high);
        return value;
    }
    void script(QList<int> values) { m_values = std::move(values); }

private:
    QList<int> m_values;
};

// A started data module on a fresh installation (no demo hotel), with helpers that put the hotel's
// structure in place the way the settings window stores it.
class DmFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(installation.ok()) << installation.error().toStdString();
        dm = std::make_unique<TDm>(Installation(installation.home()), messages, clock, random);
        ASSERT_TRUE(dm->DataModuleCreate()) << messages.texts().join(u'\n').toStdString();
    }

    Database& db() { return dm->db(); }

    void addBuilding(const QString& name, const QString& address)
    {
        db().exec(QStringLiteral("INSERT INTO building (building_name, building_addr) VALUES (?, ?)"),
                  {name, address});
    }
    void addFloor(const QString& building, const QString& floor, const QString& address)
    {
        db().exec(
            QStringLiteral("INSERT INTO floor (building_name, floor_name, floor_addr) VALUES (?, ?, ?)"),
            {building, floor, address});
    }
    void addRoom(const QString& building, const QString& floor, const QString& room, const QString& address,
                 const QString& type = QStringLiteral("Standard"), bool suite = false)
    {
        db().exec(
            QStringLiteral("INSERT INTO room (id, building_name, floor_name, room_name, room_addr, roomtype, "
                           "roomtypeA) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {room, building, floor, room, address, type, yesNoValue(suite)});
    }
    void addGroupRoom(const QString& building, const QString& group, const QString& address,
                      const QString& room)
    {
        db().exec(QStringLiteral("INSERT INTO groups (building_name, group_name, group_addr, group_room) "
                                 "VALUES (?, ?, ?, ?)"),
                  {building, group, address, room});
    }

    TestInstallation installation;
    RecordingMessages messages;
    FixedClock clock;
    ScriptedRandom random;
    std::unique_ptr<TDm> dm;
};
