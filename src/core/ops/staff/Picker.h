#pragma once

#include "core/settings/TextKey.h"

#include <QString>
#include <QStringList>

#include <optional>

class TDm;

// What the room and group picker offers and where the choice goes; the calling window chooses it
// just before it opens the picker.
enum class PickerMode
{
    StaffRoom = 1,     // rooms of the clicked building -> the staff window's room box (Edit2)
    StaffBuilding = 2, // buildings only -> the staff window's building list (ListBox1)
    StaffFloor = 3,    // floors of the clicked building -> the staff window's floor list (ListBox2)
    StaffGroup = 4,    // every group -> the staff window's group list (ListBox3)
    FunctionRoom = 5,  // rooms of the clicked building -> the function window's room box (Edit1); not modal
};

// The window that opened the picker, as the picker sees it: the lists and the room box it fills,
// and where the building of the last choice goes.
class PickerTarget
{
public:
    enum class List
    {
        Buildings,
        Floors,
        Groups,
    };

    virtual ~PickerTarget() = default;
    virtual QStringList entries(List list) const = 0;
    virtual void setEntries(List list, const QStringList& entries) = 0;
    // The room box: Edit2 of the staff window (mode 1), Edit1 of the function window (mode 5).
    virtual void setRoom(const QString& room) = 0;
    // CurrentBuildingName: the building clicked last, or in mode 4 the building of the group picked
    // last. The staff window looks its listed floors and groups up in that building.
    virtual void setCurrentBuildingName(const QString& building) = 0;
};

// The adding rule of the three lists: a list that already holds eight entries takes no more
// (("Message", "Msg39") followed by "[8]"); an entry already there is not added again; the building
// and group lists keep their entries sorted, the floor list the order of adding.
enum class AddResult
{
    Added,
    AlreadyThere,
    Full,
};
AddResult addPickedEntry(QStringList& list, const QString& entry, bool sorted);

// What the picker does, without its window. The window shows the building rows and the lower rows
// and passes clicks on; whatever the picker says to show or to close, the window does.
class Picker
{
public:
    static constexpr int MaxEntries = 8;

    // A message for the operator: a warning captioned "Hint".
    struct Warning
    {
        TextKey message;
        QString suffix; // "[8]" after Msg39
    };
    struct Reaction
    {
        std::optional<Warning> warning;
        bool close = false;
    };

    Picker(TDm& dm, PickerMode mode, PickerTarget& target);

    PickerMode mode() const { return m_mode; }
    // The building grid: every building in natural order.
    QStringList buildingRows();
    // The lower grid: its column and rows. Empty until a building is clicked; in mode 4 every group
    // from the start.
    const QString& lowerColumn() const { return m_lowerColumn; }
    const QStringList& lowerRows() const { return m_lowerRows; }
    // The title over a grid's column in the operator's language: building_name, room_name,
    // floor_name, group_name; none for another column.
    static std::optional<TextKey> columnTitle(const QString& column);

    // The building grid shows in every mode but 4; only the buildings show in mode 2; the auto-close
    // box shows in mode 3 only.
    bool showsBuildingGrid() const { return m_mode != PickerMode::StaffGroup; }
    bool showsOnlyBuildings() const { return m_mode == PickerMode::StaffBuilding; }
    bool showsAutoClose() const { return m_mode == PickerMode::StaffFloor; }

    // The auto-close box (CheckBox15): ticked when AutoCloseShowData read as a number is not 0; a
    // change is saved at once. Floors and groups close the picker when it is ticked.
    bool autoClose() const { return m_autoClose; }
    void setAutoClose(bool on);

    // A click on a row of the building grid.
    Reaction clickBuilding(const QString& building);
    // A double click on a row of the lower grid.
    Reaction pickLower(const QString& value);

private:
    void loadLower(const QString& column, const QString& sql, const QVariantList& values);
    Reaction add(PickerTarget::List list, const QString& entry, bool sorted);

    TDm& m_dm;
    PickerMode m_mode;
    PickerTarget& m_target;
    QString m_lowerColumn;
    QStringList m_lowerRows;
    bool m_autoClose = false;
};
