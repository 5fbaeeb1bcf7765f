/*
 * Runs the main frame. The constructor puts the guest page into the second page, builds the status
 * bar, menu and room board, reads the show-states and default-building settings, draws the board,
 * and starts the timer for background release. Most database work goes through guarded, so a
 * failure shows its message and the window keeps running. Pages 0 (logo) and 1 (guest page) are
 * switched only through showPage. The board's tiles feed roomSelected, which records the room that
 * the popup menu acts on. Each menu item checks its permission code before it opens its dialog
 * through Modal::exec.
 */
#include "MainWindow.h"

#include "ui_MainWindow.h"

#include "AboutDialog.h"
#include "AuditDialog.h"
#include "FunctionCardDialog.h"
#include "Guarded.h"
#include "GuestPage.h"
#include "Images.h"
#include "LoginDialog.h"
#include "Modal.h"
#include "OpeningsDialog.h"
#include "ReadCardDialog.h"
#include "RoomBoardView.h"
#include "RoomInfoDialog.h"
#include "SettingsDialog.h"
#include "StaffCardDialog.h"
#include "StatusPanel.h"
#include "WhoCanOpenDialog.h"
#include "core/Clock.h"
#include "core/Messages.h"
#include "core/card/CardTransactions.h"
#include "core/db/TDm.h"
#include "core/ops/guest/RoomBoard.h"
#include "core/ops/records/PendingCardWrites.h"
#include "core/settings/ConfigKeys.h"

#include <QCloseEvent>
#include <QMenu>
#include <QTabBar>
#include <QTimer>

using namespace Qt::StringLiterals;

MainWindow::MainWindow(TDm& dm, CardTransactions& cards, QWidget* parent)
    : QMainWindow(parent), m_ui(std::make_unique<Ui::MainWindow>()), m_dm(dm), m_cards(cards)
{
    m_ui->setupUi(this);
    // The card type names are read before the guest page is created, because the guest page, the
    // dialogs and the release all use them.
    m_cardTypes = CardTypeNames::read(*m_dm.stores().LanguageStore());
    m_guestPage = new GuestPage(m_dm, m_cards, m_cardTypes, m_ui->TabSheet2);
    m_ui->guestPageLayout->addWidget(m_guestPage);
    // With the tab bar hidden, the only way to change page is showPage.
    m_ui->PageControl1->tabBar()->hide();
    m_ui->PageControl1->setDocumentMode(true);
    showPage(0);
    m_ui->logo_sys->installEventFilter(this);
    // The logo is drawn to the page's size; it must never make the page ask for more room.
    m_ui->logo_sys->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    buildStatusBar();
    // This must come after buildStatusBar; until then m_writePanel is null.
    m_guestPage->setWritePanel(m_writePanel);
    connectMenu();
    connectBoard();

    // Any stored value other than "0", including an empty one, shows room states.
    m_showStates = m_dm.config(ConfigKeys::ShowStatus) != u"0"_s;
    m_R_BuildNm = m_dm.config(ConfigKeys::DefBuildNm);
    m_guestPage->setBuilding(m_R_BuildNm);
    m_dm.replacement().settle();
    // A failing query here shows its message and construction goes on, with an empty board.
    guarded(m_dm, [this] {
        LoadBuilding();
        if (!m_R_BuildNm.isEmpty())
            Refresh_RoomSta(m_R_BuildNm, QString());
    });

    // The release gets the database path and password file rather than m_dm; its outcome comes
    // back through endedStaysReleased.
    m_release = std::make_unique<BackgroundRelease>(
        m_dm.session().databasePath, m_dm.installation().passwordFile(),
        [this](const BackgroundRelease::Outcome& outcome) { endedStaysReleased(outcome); });
    m_releaseTimer = new QTimer(this);
    m_releaseTimer->setInterval(ReleaseTimerIntervalMs);
    connect(m_releaseTimer, &QTimer::timeout, this, &MainWindow::releaseEndedStays);
    m_releaseTimer->start();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildStatusBar()
{
    m_blankPanel = new StatusPanel(150, 8, 3, this);
    m_encoderPanel = new StatusPanel(350, 8, 3, this);
    m_writePanel = new StatusPanel(150, 4, 2, this);
    m_writePanel->setTextStyle(Qt::blue, 10);
    // Status index 100 is not one of the status pictures, so the write panel starts with no
    // picture.
    m_writePanel->setImageIndex(100);
    m_ui->StatusBar1->addWidget(m_blankPanel);
    m_ui->StatusBar1->addWidget(m_encoderPanel);
    // The outcome of the last write is the panel the receptionist reads; it takes the rest of the bar.
    m_writePanel->setMaximumWidth(QWIDGETSIZE_MAX);
    m_ui->StatusBar1->addWidget(m_writePanel, 1);
}

void MainWindow::connectMenu()
{
    // The card windows have the function keys of the permissions they need; the rest follow.
    const std::pair<QAction*, QKeySequence> keys[] = {
        {m_ui->m13, QKeySequence(Qt::Key_F11)},
        {m_ui->m1, QKeySequence(Qt::Key_F10)},
        {m_ui->m2, QKeySequence(Qt::Key_F2)},
        {m_ui->m3, QKeySequence(Qt::Key_F3)},
        {m_ui->m4, QKeySequence(Qt::Key_F4)},
        {m_ui->m5, QKeySequence(Qt::Key_F5)},
        {m_ui->m6, QKeySequence(Qt::Key_F6)},
        {m_ui->m7, QKeySequence(Qt::Key_F7)},
        {m_ui->m8, QKeySequence(Qt::Key_F8)},
        {m_ui->m9, QKeySequence(Qt::Key_F1)},
        {m_ui->m10, QKeySequence(Qt::CTRL | Qt::Key_Q)},
    };
    // Each action from the table above gets its key. Actions not in the table, such as
    // mWhoCanOpen, get none.
    for (const auto& [item, key] : keys)
        item->setShortcut(key);
    // menuIcon returns no icon for names other than m1 to m13, so those actions show text only.
    for (QAction* item : m_ui->MainMenu1->actions())
        item->setIcon(Images::menuIcon(item->objectName()));
    connect(m_ui->m13, &QAction::triggered, this, &MainWindow::reconnectEncoder);
    connect(m_ui->m1, &QAction::triggered, this, &MainWindow::openSystemSet);
    connect(m_ui->m2, &QAction::triggered, this, &MainWindow::openGuestPage);
    connect(m_ui->m3, &QAction::triggered, this, &MainWindow::openStaffCard);
    connect(m_ui->m4, &QAction::triggered, this, &MainWindow::openFunctionCard);
    connect(m_ui->m5, &QAction::triggered, this, &MainWindow::openReadCard);
    connect(m_ui->m6, &QAction::triggered, this, &MainWindow::openOpenings);
    connect(m_ui->m7, &QAction::triggered, this, &MainWindow::openAuditor);
    // An empty room opens the window without a room chosen.
    connect(m_ui->mWhoCanOpen, &QAction::triggered, this, [this] { openWhoCanOpen({}); });
    connect(m_ui->m8, &QAction::triggered, this, &MainWindow::switchOperator);
    connect(m_ui->m9, &QAction::triggered, this, &MainWindow::showAbout);
    // close goes through closeEvent, which asks for confirmation unless m_closeWithoutAsking is
    // set.
    connect(m_ui->m10, &QAction::triggered, this, &QWidget::close);
    connect(m_guestPage, &GuestPage::closeRequested, this, [this] { showPage(0); });
    // The board is refreshed after each card the guest page writes, so room states follow
    // check-ins.
    connect(m_guestPage, &GuestPage::cardWritten, this, &MainWindow::refreshBoard);
}

void MainWindow::connectBoard()
{
    m_roomStateMenu = new QMenu(this);
    // The popup's first item frees the room. It is disabled until roomSelected reports a tile.
    m_roomStateItem = m_roomStateMenu->addAction(QIcon(Images::roomImage(0)), QString());
    m_roomStateItem->setObjectName(u"RoomStaItem"_s);
    m_roomStateItem->setEnabled(false);
    connect(m_roomStateItem, &QAction::triggered, this, &MainWindow::freeSelectedRoom);
    m_whoCanOpenItem = m_roomStateMenu->addAction(QString());
    m_whoCanOpenItem->setObjectName(u"WhoCanOpenItem"_s);
    m_whoCanOpenItem->setEnabled(false);
    // The room is read from m_R_ChangeStaRoomNo when the item fires, not when the menu is built.
    connect(m_whoCanOpenItem, &QAction::triggered, this, [this] { openWhoCanOpen(m_R_ChangeStaRoomNo); });

    RoomBoardView* board = m_ui->Room_ListView;
    connect(board, &RoomBoardView::currentChanged, this, &MainWindow::roomSelected);
    connect(board, &RoomBoardView::tileClicked, this, &MainWindow::showRoomGuest);
    connect(board, &RoomBoardView::tileDoubleClicked, this, [this](int index) {
        // value() gives a default tile for an index outside the list, so chooseRoom then receives
        // an empty caption.
        m_guestPage->chooseRoom(m_ui->Room_ListView->tiles().value(index).caption);
    });
    connect(board, &RoomBoardView::contextMenuWanted, this,
            [this](const QPoint& at) { m_roomStateMenu->popup(at); });
    connect(m_ui->ComboBox1, &QComboBox::activated, this, &MainWindow::chooseBuilding);
    connect(m_ui->ComboBox2, &QComboBox::activated, this, &MainWindow::chooseFloor);
    connect(m_ui->chkRoomSta, &QCheckBox::clicked, this, &MainWindow::toggleRoomStates);
}

QString MainWindow::boardBuilding() const
{
    return m_ui->ComboBox1->currentText().trimmed();
}

QString MainWindow::boardFloor() const
{
    return m_ui->ComboBox2->currentText().trimmed();
}

void MainWindow::LoadBuilding()
{
    // Read before the list is emptied: a failing query leaves the buildings shown as they were.
    const QStringList buildings = m_dm.buildingNames();
    m_ui->ComboBox1->clear();
    m_ui->ComboBox1->addItems(buildings);
    // If DefBuildNm is not in the list, the index is -1 and the floor box below gets the floors of
    // an empty name.
    m_ui->ComboBox1->setCurrentIndex(m_ui->ComboBox1->findText(m_dm.config(ConfigKeys::DefBuildNm)));
    m_ui->ComboBox2->clear();
    m_ui->ComboBox2->addItems(m_dm.GetFloorFromBuilding(m_ui->ComboBox1->currentText()));
    // With no floor chosen, a refresh with an empty floor draws the whole building.
    m_ui->ComboBox2->setCurrentIndex(-1);
}

void MainWindow::chooseBuilding()
{
    guarded(m_dm, [this] {
        m_R_BuildNm = m_ui->ComboBox1->currentText();
        m_guestPage->setBuilding(m_R_BuildNm);
        m_ui->ComboBox2->clear();
        m_ui->ComboBox2->addItems(m_dm.GetFloorFromBuilding(m_R_BuildNm));
        m_ui->ComboBox2->setCurrentIndex(-1);
        // The building picked becomes the stored default, which LoadBuilding selects at the next
        // start.
        m_dm.stores().setConfig(ConfigKeys::DefBuildNm, m_R_BuildNm);
        Refresh_RoomSta(m_R_BuildNm, QString());
    });
}

void MainWindow::chooseFloor()
{
    // The building comes from m_R_BuildNm, which chooseBuilding and reloadStructure keep in step
    // with the box.
    guarded(m_dm, [this] { Refresh_RoomSta(m_R_BuildNm, m_ui->ComboBox2->currentText()); });
}

void MainWindow::refreshBoard()
{
    guarded(m_dm, [this] { Refresh_RoomSta(boardBuilding(), boardFloor()); });
}

void MainWindow::Refresh_RoomSta(const QString& aBuildNm, const QString& aFloor)
{
    // A failing query throws before anything is drawn: an empty hotel would be a false picture.
    const RoomBoardRows rows = loadRoomBoard(m_dm.db(), aBuildNm, aFloor);
    QList<RoomBoardView::Tile> tiles;
    tiles.reserve(rows.rooms.size());
    int group = -1;
    QString previousFloor;
    // Rooms arrive sorted by floor, and each change of floor starts a new tile group. For example,
    // floors "1","1","2" give groups 0,0,1. A floor that comes back after another floor gets a new
    // group.
    for (const RoomTile& room : std::as_const(rows.rooms)) {
        if (group < 0 || room.floor != previousFloor)
            ++group;
        previousFloor = room.floor;
        // Stored state 1 becomes picture 0 (vacant) and state 2 becomes picture 1 (occupied). With
        // states hidden, every tile shows picture 0.
        tiles.append({room.name, room.roomType, m_showStates ? room.state - 1 : 0, group});
    }
    m_ui->Room_ListView->setTiles(std::move(tiles));
    // The summary line shows the total, occupied and vacant counts from the same query.
    m_ui->LbRZ->setText(m_dm.text(TextKey{"Message", "MsgFJS"}) + QString::number(rows.rooms.size()) +
                        u"   "_s + m_dm.text(TextKey{"Message", "MsgRZ"}) + QString::number(rows.occupied) +
                        u"   "_s + m_dm.text(TextKey{"Message", "MsgKF"}) + QString::number(rows.vacant));
}

void MainWindow::roomSelected(int index)
{
    // Index -1 (no tile) clears the room and disables both popup items.
    m_R_ChangeStaRoomNo = index >= 0 ? m_ui->Room_ListView->tiles().at(index).caption : QString();
    m_roomStateItem->setEnabled(index >= 0);
    m_whoCanOpenItem->setEnabled(index >= 0);
}

void MainWindow::showRoomGuest(int index)
{
    const RoomBoardView::Tile& tile = m_ui->Room_ListView->tiles().at(index);
    // Picture 0 covers vacant rooms and, while states are hidden, every room, so a click shows no
    // guest in either case.
    if (tile.imageIndex == 0)
        return;
    guarded(m_dm, [this, &tile] {
        const std::optional<RoomGuest> guest = roomGuest(m_dm.db(), boardBuilding(), tile.caption);
        if (!guest)
            return;
        RoomInfoDialog info(m_dm, *guest, this);
        Modal::exec(info);
    });
}

void MainWindow::freeSelectedRoom()
{
    if (m_R_ChangeStaRoomNo.isEmpty())
        return;
    guarded(m_dm, [this] {
        // State 1 is the stored value that the board draws as vacant; the board is then redrawn
        // with the same building and floor.
        m_dm.Change_RoomSta(boardBuilding(), m_R_ChangeStaRoomNo, 1);
        Refresh_RoomSta(boardBuilding(), boardFloor());
    });
}

void MainWindow::toggleRoomStates()
{
    guarded(m_dm, [this] {
        m_showStates = m_ui->chkRoomSta->isChecked();
        // Stored as "1" or "0", which matches the test in the constructor and in
        // Set_MainForm_Caption.
        m_dm.stores().setConfig(ConfigKeys::ShowStatus, m_showStates ? u"1"_s : u"0"_s);
        Refresh_RoomSta(boardBuilding(), boardFloor());
    });
}

void MainWindow::releaseEndedStays()
{
    // Each tick passes the current clock time, the guest card type name and the show-states flag
    // to the background release.
    m_release->start(m_dm.clock().now(), m_cardTypes.guest(), m_showStates);
}

bool MainWindow::releasing() const
{
    return m_release->running();
}

void MainWindow::endedStaysReleased(const BackgroundRelease::Outcome& outcome)
{
    // Another desk writing is no fault of this one's: the stays ended are still there for the next
    // run, five minutes on, and nobody need close a message box for it meanwhile.
    if (outcome.busy)
        return;
    if (!outcome.failure.isEmpty()) {
        // A failure gets the same message that guarded would show; the board is left as it was.
        showDatabaseFailure(m_dm, outcome.failure);
        return;
    }
    // Refreshed whether or not this desk ended a stay: the board also shows what other desks did.
    if (m_showStates)
        guarded(m_dm, [this] { Refresh_RoomSta(boardBuilding(), boardFloor()); });
}

void MainWindow::reconnectEncoder()
{
    ConnectToEncoder(false);
}

void MainWindow::ConnectToEncoder(bool aFirst)
{
    if (!aFirst)
        m_cards.CloseEncoder();
    if (m_cards.OpenEncoder()) {
        m_encoderState = EncoderState::Connected;
        // The beep happens only after a successful open.
        m_cards.EncoderBeep();
    } else {
        m_encoderState = EncoderState::NotConnected;
    }
    applyEncoderText();
    // The enum values are the status image indices: 1 connected, 2 not connected. NotTried (0) has
    // no picture.
    m_encoderPanel->setImageIndex(static_cast<int>(m_encoderState));
}

// Kept separate from ConnectToEncoder so that a language switch can reword the panel without
// reopening the encoder.
void MainWindow::applyEncoderText()
{
    switch (m_encoderState) {
    case EncoderState::NotTried:
        m_encoderPanel->setText(QString());
        break;
    case EncoderState::Connected:
        m_encoderPanel->setText(m_dm.text(TextKey{"Message", "Msg2"}));
        break;
    case EncoderState::NotConnected:
        m_encoderPanel->setText(m_dm.text(TextKey{"Message", "Msg3"}));
        break;
    }
}

int MainWindow::currentPage() const
{
    return m_ui->PageControl1->currentIndex();
}

void MainWindow::showPage(int page)
{
    // The guest page is opened afresh: names renamed and permissions saved since apply now.
    if (page == 1 && currentPage() != 1)
        guarded(m_dm, [this] {
            m_guestPage->applyVipNames();
            m_guestPage->applyPermissions();
            m_guestPage->showPendingReplacement();
        });
    m_ui->PageControl1->setCurrentIndex(page);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The logo page leads to the guest page without any permission check.
    if (watched == m_ui->logo_sys && event->type() == QEvent::MouseButtonDblClick) {
        showPage(1);
        return true;
    }
    // Because of the Ignored size policy, the redrawn logo follows the label's size instead of
    // enlarging it.
    if (watched == m_ui->logo_sys && event->type() == QEvent::Resize)
        m_ui->logo_sys->setPixmap(Images::logo(m_ui->logo_sys->size()));
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Texts, check-out time, encoder and pending writes are set up on the first show only.
    if (m_shown)
        return;
    m_shown = true;
    guarded(m_dm, [this] { Set_MainForm_Caption(); });
    m_guestPage->applyCheckOutTime();
    // The first call opens without closing; the second closes and opens again, and the panel shows
    // the outcome of the second call.
    ConnectToEncoder(true);
    ConnectToEncoder(false);
    guarded(m_dm, [this] { showPendingCardWrites(); });
}

void MainWindow::showPendingCardWrites()
{
    const QList<PendingCardWrite> pending = PendingCardWrites::list(m_dm.db());
    if (pending.isEmpty())
        return;
    QStringList cards;
    for (const PendingCardWrite& write : pending)
        cards.append(u"%1 %2 (%3)"_s.arg(write.cardType, write.cardNumber, write.serial));
    m_dm.messages().show(u"Hint"_s, MessageIcon::Warning,
                         withDetail(m_dm.text(TextKey{"Message", "MsgPendingAtStart"}), cards.join(u", "_s)));
}

void MainWindow::Set_MainForm_Caption()
{
    TDm& dm = m_dm;
    setWindowTitle(dm.text(TextKey{"System", "comment"}));
    m_ui->m1->setText(dm.text(TextKey{"Menu", "m1"}));
    m_ui->m2->setText(dm.text(TextKey{"Menu", "m2"}));
    m_ui->m3->setText(dm.text(TextKey{"Menu", "m3"}));
    m_ui->m4->setText(dm.text(TextKey{"Menu", "m4"}));
    m_ui->m5->setText(dm.text(TextKey{"Menu", "m5"}));
    m_ui->m6->setText(dm.text(TextKey{"Menu", "m6"}));
    m_ui->m7->setText(dm.text(TextKey{"Menu", "m7"}));
    m_ui->m8->setText(dm.text(TextKey{"Menu", "m8"}));
    m_ui->m9->setText(dm.text(TextKey{"Menu", "m9"}));
    m_ui->m10->setText(dm.text(TextKey{"Menu", "m10"}));
    m_ui->m13->setText(dm.text(TextKey{"Menu", "m13"}));
    m_ui->mWhoCanOpen->setText(dm.text(TextKey{"WhoCanOpen", "Menu"}));
    for (QAction* item : m_ui->MainMenu1->actions()) {
        const QString keys = item->shortcut().toString(QKeySequence::NativeText);
        // For example, a text "X" with shortcut F2 gets the tooltip "X (F2)"; an action with no
        // shortcut gets its text alone.
        item->setToolTip(keys.isEmpty() ? item->text() : item->text() + u" ("_s + keys + u')');
    }
    // The status bar follows a language switch as well.
    applyEncoderText();

    m_ui->lb0->setText(dm.text(TextKey{"label", "lb0"}));
    m_ui->lb10->setText(dm.text(TextKey{"label", "lb10"}));
    m_ui->chkRoomSta->setText(dm.text(TextKey{"CheckBox", "RoomStaSet"}));
    m_roomStateItem->setText(dm.text(TextKey{"label", "lb45"}));
    m_whoCanOpenItem->setText(dm.text(TextKey{"WhoCanOpen", "PopupItem"}));
    // The setting is read again so the check box matches the store. setChecked emits no clicked,
    // so toggleRoomStates does not run.
    m_showStates = dm.config(ConfigKeys::ShowStatus) != u"0"_s;
    m_ui->chkRoomSta->setChecked(m_showStates);

    m_guestPage->applyTexts();
}

void MainWindow::openSystemSet()
{
    guarded(m_dm, [this] {
        if (!m_dm.Get_permission(u"F1"_s))
            return;
        // The board page is shown before the settings window opens. Structural changes made in
        // that window call reloadStructure through the callback.
        showPage(0);
        SettingsDialog window(
            m_dm, [this] { reloadStructure(); }, this);
        Modal::exec(window);
    });
}

void MainWindow::reloadStructure()
{
    guarded(m_dm, [this] {
        // The building on the board stays while it exists; otherwise the default one, or the first.
        const QString shown = boardBuilding();
        LoadBuilding();
        QComboBox* buildings = m_ui->ComboBox1;
        // For example, with A shown and A still present, A stays. If A was deleted and DefBuildNm
        // is missing too, the first building is chosen.
        if (!shown.isEmpty() && buildings->findText(shown) >= 0)
            buildings->setCurrentIndex(buildings->findText(shown));
        else if (buildings->currentIndex() < 0 && buildings->count() > 0)
            buildings->setCurrentIndex(0);
        m_R_BuildNm = boardBuilding();
        m_guestPage->setBuilding(m_R_BuildNm);
        m_ui->ComboBox2->clear();
        m_ui->ComboBox2->addItems(m_dm.GetFloorFromBuilding(m_R_BuildNm));
        m_ui->ComboBox2->setCurrentIndex(-1);
        Refresh_RoomSta(m_R_BuildNm, QString());
    });
}

void MainWindow::openGuestPage()
{
    guarded(m_dm, [this] {
        if (!m_dm.Get_permission(u"F2"_s))
            return;
        showPage(1);
        m_guestPage->focusRooms();
    });
}

void MainWindow::openStaffCard()
{
    guarded(m_dm, [this] {
        if (!m_dm.Get_permission(u"F3"_s))
            return;
        StaffCardDialog window(m_dm, m_cards, m_cardTypes, this);
        Modal::exec(window);
    });
}

void MainWindow::openFunctionCard()
{
    guarded(m_dm, [this] {
        if (!m_dm.Get_permission(u"F4"_s))
            return;
        FunctionCardDialog window(m_dm, m_cards, m_cardTypes, this);
        Modal::exec(window);
    });
}

void MainWindow::openReadCard()
{
    guarded(m_dm, [this] {
        if (!m_dm.Get_permission(u"F5"_s))
            return;
        ReadCardDialog window(
            m_dm, m_cards, [this] { Refresh_RoomSta(boardBuilding(), boardFloor()); }, this);
        Modal::exec(window);
    });
}

void MainWindow::openOpenings()
{
    guarded(m_dm, [this] {
        if (!m_dm.Get_permission(u"F6"_s))
            return;
        OpeningsDialog window(m_dm, m_cards, m_cardTypes, this);
        Modal::exec(window);
    });
}

void MainWindow::openAuditor()
{
    // Every operator may look at the issued cards: the menu item asks for no permission.
    guarded(m_dm, [this] {
        AuditDialog window(m_dm, m_cardTypes, this);
        Modal::exec(window);
    });
}

void MainWindow::openWhoCanOpen(const QString& room)
{
    guarded(m_dm, [this, &room] {
        // This window uses the F5 permission, the same one as reading a card.
        if (!m_dm.Get_permission(u"F5"_s))
            return;
        WhoCanOpenDialog window(m_dm, m_cardTypes, this);
        if (!room.isEmpty())
            window.chooseRoom(boardBuilding(), room);
        Modal::exec(window);
    });
}

void MainWindow::switchOperator()
{
    if (!m_dm.messages().askOkCancel(u"Hint"_s, MessageIcon::Question,
                                     m_dm.text(TextKey{"Message", "Msg42"})))
        return;
    // This flag makes a language picked in the login run the callback below, which relabels this
    // window.
    m_dm.session().LoginFromMainWindow = true;
    showPage(0);
    LoginDialog login(
        m_dm, [this] { guarded(m_dm, [this] { Set_MainForm_Caption(); }); }, this);
    // Every control that follows a permission follows the new operator at once.
    if (Modal::exec(login) == QDialog::Accepted)
        guarded(m_dm, [this] { m_guestPage->applyPermissions(); });
    // Close in the login ends the program without the exit question; closing the login's frame
    // only cancels the switch.
    if (login.closeRequested()) {
        m_closeWithoutAsking = true;
        close();
    }
}

void MainWindow::showAbout()
{
    showPage(0);
    AboutDialog about(m_dm, this);
    Modal::exec(about);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!m_closeWithoutAsking && !m_dm.messages().askOkCancel(u"Hint"_s, MessageIcon::Question,
                                                              m_dm.text(TextKey{"Message", "Msg41"}))) {
        event->ignore();
        return;
    }
    // Closing goes ahead even if CloseBoth fails; guarded only shows the failure.
    guarded(m_dm, [this] { m_dm.stores().CloseBoth(); });
    event->accept();
}
