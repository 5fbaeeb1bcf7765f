#pragma once

#include "DeskFixture.h"
#include "RegisterRows.h"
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
// structure in place the way the settings window stores it, and scripted draws.
class DataModuleFixture : public DeskFixtureOf<ScriptedRandom>
{
protected:
    DataModuleFixture() : DeskFixtureOf(false) {}
};
