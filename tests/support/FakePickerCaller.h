#pragma once

#include "core/ops/staff/Picker.h"

#include <QMap>
#include <QStringList>

// The staff or function card window as the room and group picker sees it: the lists and fields it fills.
class FakePickerCaller final : public PickerTarget
{
public:
    QStringList entries(List list) const override { return lists.value(list); }
    void setEntries(List list, const QStringList& entries) override { lists[list] = entries; }
    void setRoom(const QString& picked) override { room = picked; }
    void setCurrentBuildingName(const QString& building) override { CurrentBuildingName = building; }

    QMap<List, QStringList> lists;
    QString room;
    QString CurrentBuildingName;
};
