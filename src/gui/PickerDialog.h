#pragma once

#include "core/ops/staff/Picker.h"

#include <QDialog>

#include <memory>

class TDm;
namespace Ui {
class PickerDialog;
}

// The room and group picker: the buildings above, and below whatever the mode offers of the clicked
// building (rooms, floors) or every group. Escape closes it.
// The form TFmShowData (its objectName).
class PickerDialog : public QDialog
{
    Q_OBJECT

public:
    PickerDialog(TDm& dm, PickerMode mode, PickerTarget& target, QWidget* parent = nullptr);
    ~PickerDialog() override;

    // Modes 1 to 4: the picker as a modal window, created for this use.
    static void pick(TDm& dm, PickerMode mode, PickerTarget& target, QWidget* parent);
    // Mode 5: the picker stays open beside the function card window, which goes on working; it frees
    // itself when it closes. `target` must outlive it (the caller is its parent).
    static PickerDialog* showBeside(TDm& dm, PickerTarget& target, QWidget* parent);

    Picker& picker() { return m_picker; }

private:
    void chooseBuilding(int row);
    void pickEntry(int row);
    void react(const Picker::Reaction& reaction);
    void fillLower();

    std::unique_ptr<Ui::PickerDialog> m_ui;
    TDm& m_dm;
    Picker m_picker;
};
