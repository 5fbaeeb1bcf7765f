#pragma once

#include "core/ops/guest/Elevator.h"
#include "core/ops/guest/GuestCardEntry.h"
#include "core/settings/CardTypeNames.h"

#include <QFrame>

#include <memory>
#include <optional>

class CardTransactions;
class QTimer;
class StatusPanel;
class TDm;
namespace Ui {
class GuestPage;
}

// The guest card page under the room board: the rooms chosen on the board, the stay, the options,
// and the new, duplicate and replacement cards written through the GuestCard operation.
class GuestPage : public QFrame
{
    Q_OBJECT

public:
    GuestPage(TDm& dm, CardTransactions& cards, const CardTypeNames& names, QWidget* parent = nullptr);
    ~GuestPage() override;

    // The building the board shows (R_BuildNm): the building of the rooms chosen and of the card.
    // The page shows it beside the rooms; another building empties the rooms chosen, so that a card
    // is never written for a room of a building the operator no longer sees.
    void setBuilding(const QString& building);
    const QString& building() const { return m_building; }
    // Where the outcome of a write is shown besides its message.
    void setWritePanel(StatusPanel* panel) { m_writePanel = panel; }
    // Applies the page's texts and the options that depend on the operator's permissions.
    void applyTexts();
    // The VIP access captions of the current language file; also each time the page is opened, so
    // that a name changed in the settings shows at once.
    void applyVipNames();
    // The options that depend on the operator's permissions (F8, F13, F14); also after an operator
    // switch and each time the page is opened, so that they always follow the operator logged in.
    void applyPermissions();
    // The check-out time of day from the configuration; once, when the window is first shown.
    void applyCheckOutTime();
    // Shows the lost card that the next new card replaces, while one is picked.
    void showPendingReplacement();

    void focusRooms();
    // A room double-clicked on the board.
    void chooseRoom(const QString& room);
    // The stay timer: the check-out date follows the nights from today.
    void applyStayDays();
    void issueNewCard();
    void issueDuplicateCard();

    QTimer* stayTimer() const { return m_stayTimer; }
    ElevatorFloorList& elevatorFloors() { return m_elevatorFloors; }
    const GuestCardOutcome& lastIssue() const { return m_lastIssue; }

Q_SIGNALS:
    // A card was written and recorded: the board shows the rooms' new states.
    void cardWritten();
    void closeRequested();

private:
    void showSubRoomsForRooms();
    void followCheckOutDate();
    void switchMultiRoom();
    void pickLostCard();
    void chooseElevatorFloors();
    void writeGuestCard(GuestCardRequest::Mode mode);
    GuestCardEntry entry(GuestCardRequest::Mode mode);
    void showIssueResult(const GuestCardOutcome& outcome);
    // Every attempt puts its own outcome into the status bar: a refusal never leaves an earlier
    // success standing there.
    void showInWritePanel(const GuestCardOutcome& outcome, int image);
    void applyWritePanelText();
    void dropLostCard();

    std::unique_ptr<Ui::GuestPage> m_ui;
    TDm& m_dm;
    CardTransactions& m_cards;
    CardTypeNames m_cardTypes;
    QString m_building;
    StatusPanel* m_writePanel = nullptr;
    QTimer* m_stayTimer = nullptr;
    bool m_applyingStay = false;
    ElevatorFloorList m_elevatorFloors;
    GuestCardOutcome m_lastIssue;
    // What the write panel shows, kept so that it follows a language switch.
    std::optional<GuestCardOutcome> m_panelOutcome;
};
