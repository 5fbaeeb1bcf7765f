/*
 * Backs the name picker of the staff and function card windows. A building click sets the target's
 * current building and, depending on the mode, either adds the building or fills the lower list
 * with its rooms or floors. Picking from the lower list sets a room or adds a floor or group to
 * the target's lists, capped at MaxEntries. Each Reaction carries an optional warning and whether
 * the window closes. The auto-close choice lives in the configuration.
 */
#include "core/ops/staff/Picker.h"

#include "core/db/Database.h"
#include "core/db/Schema.h"
#include "core/db/TDm.h"
#include "core/settings/ConfigKeys.h"

#include <algorithm>

using namespace Qt::StringLiterals;

// Fullness is checked before duplicates, so a full list reports Full even for a name it holds. The
// sort ignores case and is stable: adding "a" to ["b","C"] gives ["a","b","C"].
AddResult addPickedEntry(QStringList& list, const QString& entry, bool sorted)
{
    if (list.size() >= Picker::MaxEntries)
        return AddResult::Full;
    if (list.contains(entry))
        return AddResult::AlreadyThere;
    list.append(entry);
    if (sorted) {
        std::stable_sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
    }
    return AddResult::Added;
}

Picker::Picker(TDm& dm, PickerMode mode, PickerTarget& target) : m_dm(dm), m_mode(mode), m_target(target)
{
    // Any nonzero integer turns auto-close on; empty or non-numeric text reads as 0, which is off.
    m_autoClose = m_dm.config(ConfigKeys::AutoCloseShowData).trimmed().toInt() != 0;
    // Group mode needs no building click, so the group names, each name once across buildings, are
    // loaded up front.
    if (m_mode == PickerMode::StaffGroup)
        loadLower(u"group_name"_s,
                  u"SELECT group_name FROM groups GROUP BY group_name ORDER BY %1"_s.arg(
                      naturalOrder(u"group_name"_s)),
                  {});
}

std::optional<TextKey> Picker::columnTitle(const QString& column)
{
    if (column == u"building_name"_s)
        return TextKey{"label", "ColBuilding"};
    if (column == u"room_name"_s)
        return TextKey{"label", "ColRoom"};
    if (column == u"floor_name"_s)
        return TextKey{"label", "ColFloor"};
    if (column == u"group_name"_s)
        return TextKey{"label", "ColGroup"};
    return std::nullopt;
}

QStringList Picker::buildingRows()
{
    QStringList rows;
    QSqlQuery query = m_dm.db().exec(
        u"SELECT building_name FROM building ORDER BY %1"_s.arg(naturalOrder(u"building_name"_s)));
    while (query.next())
        rows.append(query.value(0).toString());
    return rows;
}

void Picker::setAutoClose(bool on)
{
    m_autoClose = on;
    // Stored as "1" or "0", which the constructor reads back.
    m_dm.stores().setConfig(ConfigKeys::AutoCloseShowData, on ? u"1"_s : u"0"_s);
}

void Picker::loadLower(const QString& column, const QString& sql, const QVariantList& values)
{
    m_lowerColumn = column;
    m_lowerRows.clear();
    QSqlQuery query = m_dm.db().exec(sql, values);
    while (query.next())
        m_lowerRows.append(query.value(0).toString());
}

// Works on a copy and writes it back only when the entry was added, so a duplicate changes nothing
// and gives no warning.
Picker::Reaction Picker::add(PickerTarget::List list, const QString& entry, bool sorted)
{
    QStringList entries = m_target.entries(list);
    const AddResult added = addPickedEntry(entries, entry, sorted);
    if (added == AddResult::Full)
        return {Warning{TextKey{"Message", "Msg39"}, u"[%1]"_s.arg(MaxEntries)}, false};
    if (added == AddResult::Added)
        m_target.setEntries(list, entries);
    return {};
}

Picker::Reaction Picker::clickBuilding(const QString& building)
{
    m_target.setCurrentBuildingName(building);
    switch (m_mode) {
    case PickerMode::StaffBuilding:
        return add(PickerTarget::List::Buildings, building, true);
    case PickerMode::StaffRoom:
    case PickerMode::FunctionRoom:
        loadLower(u"room_name"_s,
                  u"SELECT room_name FROM room WHERE building_name=? ORDER BY %1"_s.arg(
                      naturalOrder(u"room_name"_s)),
                  {building});
        break;
    case PickerMode::StaffFloor:
        loadLower(u"floor_name"_s,
                  u"SELECT floor_name FROM floor WHERE building_name=? ORDER BY %1"_s.arg(
                      naturalOrder(u"floor_name"_s)),
                  {building});
        break;
    case PickerMode::StaffGroup:
        break;
    }
    return {};
}

Picker::Reaction Picker::pickLower(const QString& value)
{
    Reaction reaction;
    switch (m_mode) {
    case PickerMode::StaffRoom:
    case PickerMode::FunctionRoom:
        m_target.setRoom(value);
        reaction.close = true;
        break;
    case PickerMode::StaffFloor:
        // Floors keep the order they were picked. Close then follows auto-close, even when the
        // warning for a full list is set.
        reaction = add(PickerTarget::List::Floors, value, false);
        reaction.close = m_autoClose;
        break;
    case PickerMode::StaffGroup: {
        // A group name used in two buildings is listed once; the first of its buildings by name stands
        // for it, the same on every engine.
        QSqlQuery query = m_dm.db().exec(
            u"SELECT building_name FROM groups WHERE group_name=? ORDER BY building_name"_s, {value});
        // With no row, the current building stays as it was.
        if (query.next())
            m_target.setCurrentBuildingName(query.value(0).toString());
        reaction = add(PickerTarget::List::Groups, value, true);
        reaction.close = m_autoClose;
        break;
    }
    // Building mode adds on the building click itself and has no lower list to pick from.
    case PickerMode::StaffBuilding:
        break;
    }
    return reaction;
}
