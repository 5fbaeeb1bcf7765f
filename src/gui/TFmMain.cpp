/*
 * Builds the main window and runs its room board. The constructor sets up the page control with
 * hidden tabs, the status bar, the menu, the board and the guest page signals, then loads the
 * buildings, draws the first board and starts a five-minute timer. Refresh_RoomSta rebuilds the
 * board from loadRoomBoard rows, and every path that changes the building, floor, shown states or
 * a room's state calls it afterwards. m_R_BuildNm holds the chosen building and is saved as
 * DefBuildNm when it changes. Each menu handler checks its permission code before opening a modal
 * window, and closeEvent asks for confirmation unless a login asked for the close.
 */
#include "TFmMain.h"

#include "ui_TFmMain.h"

#include "Images.h"
#include "Modal.h"
#include "RoomBoardView.h"
#include "StatusPanel.h"
#include "TFmAbout.h"
#include "TFmFunctionCard.h"
#include "TFmLogin.h"
#include "TFmReadCard.h"
#include "TFmStaff.h"
#include "TfrmShowInfo.h"
#include "core/Clock.h"
#include "core/Messages.h"
#include "core/card/CardTransactions.h"
#include "core/db/TDm.h"
#include "core/ops/RoomBoard.h"
#include "core/settings/ConfigKeys.h"

#include <QCloseEvent>
#include <QMenu>
#include <QTabBar>
#include <QTimer>

using namespace Qt::StringLiterals;

TFmMain::TFmMain(TDm& dm, CardTransactions& cards, QWidget* parent)
    : QMainWindow(parent), m_ui(std::make_unique<Ui::TFmMain>()), m_dm(dm), m_cards(cards)
{
    m_ui->setupUi(this);
    // Pages change only through showPage, so the tabs are hidden; the double-click on the logo and
    // m2Click go to page 1, and BitBtn2, m8 and m9 return to page 0.
    m_ui->PageControl1->tabBar()->hide();
    m_ui->PageControl1->setDocumentMode(true);
    showPage(0);
    // The check-out date starts as tomorrow by the data module's clock. It is set before
    // connectGuestPage runs, so no stay handler reacts to it.
    m_ui->DateTimePicker1->setDate(m_dm.clock().now().date().addDays(1));
    m_ui->logo_sys->installEventFilter(this);
    // The logo is drawn to the page's size; it must never make the page ask for more room.
    m_ui->logo_sys->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    buildStatusBar();
    connectMenu();
    connectBoard();
    connectGuestPage();

    // Any stored value except the text 0 turns the room states on.
    m_showStates = m_dm.config(ConfigKeys::ShowStatus) != u"0"_s;
    LoadBuilding();
    m_R_BuildNm = m_dm.config(ConfigKeys::DefBuildNm);
    // The board is drawn at start only when a default building is configured; otherwise it stays
    // empty until a building is chosen.
    if (!m_R_BuildNm.isEmpty())
        Refresh_RoomSta(m_R_BuildNm, QString());
    m_dm.replacement().flag = u"00"_s;
    // The authorisation code is set in the data module first, then read back and handed to the
    // card transactions.
    m_dm.SetAuthCard_Code();
    m_cards.setHotelCode(m_dm.GetAuthCard_Code());
    m_cardTypes = CardTypeNames::read(*m_dm.stores().LanguageStore());

    m_releaseTimer = new QTimer(this);
    // 300000 ms is five minutes, and each tick runs RefreshRoomSta.
    m_releaseTimer->setInterval(300000);
    connect(m_releaseTimer, &QTimer::timeout, this, &TFmMain::RefreshRoomSta);
    m_releaseTimer->start();

    // Windows of later releases: their menu items stay off until the windows exist.
    for (QAction* later : {m_ui->m1, m_ui->m6, m_ui->m7})
        later->setEnabled(false);
}

TFmMain::~TFmMain() = default;

void TFmMain::buildStatusBar()
{
    m_blankPanel = new StatusPanel(150, 8, 3, this);
    m_encoderPanel = new StatusPanel(350, 8, 3, this);
    m_writePanel = new StatusPanel(150, 4, 2, this);
    m_writePanel->setTextStyle(Qt::blue, 10);
    m_writePanel->setImageIndex(100);
    m_ui->StatusBar1->addWidget(m_blankPanel);
    m_ui->StatusBar1->addWidget(m_encoderPanel);
    // The outcome of the last write is the panel the receptionist reads; it takes the rest of the bar.
    m_writePanel->setMaximumWidth(QWIDGETSIZE_MAX);
    m_ui->StatusBar1->addWidget(m_writePanel, 1);
}

void TFmMain::connectMenu()
{
    // Each top-level menu action gets the icon that Images keys by the action's objectName.
    for (QAction* item : m_ui->MainMenu1->actions())
        item->setIcon(Images::menuIcon(item->objectName()));
    // m13 reconnects: passing false closes the encoder before it is opened again.
    connect(m_ui->m13, &QAction::triggered, this, [this] { ConnectToEncoder(false); });
    connect(m_ui->m2, &QAction::triggered, this, &TFmMain::m2Click);
    connect(m_ui->m3, &QAction::triggered, this, &TFmMain::m3Click);
    connect(m_ui->m4, &QAction::triggered, this, &TFmMain::m4Click);
    connect(m_ui->m5, &QAction::triggered, this, &TFmMain::m5Click);
    connect(m_ui->m8, &QAction::triggered, this, &TFmMain::m8Click);
    connect(m_ui->m9, &QAction::triggered, this, &TFmMain::m9Click);
    // m10 goes through close(), so closeEvent's confirmation still applies.
    connect(m_ui->m10, &QAction::triggered, this, &QWidget::close);
    connect(m_ui->BitBtn2, &QPushButton::clicked, this, [this] { showPage(0); });
}

void TFmMain::connectBoard()
{
    m_roomStateMenu = new QMenu(this);
    m_roomStateItem = m_roomStateMenu->addAction(QIcon(Images::roomImage(0)), QString());
    m_roomStateItem->setObjectName(u"RoomStaItem"_s);
    // The single state item stays disabled until roomSelected reports a selected tile.
    m_roomStateItem->setEnabled(false);
    connect(m_roomStateItem, &QAction::triggered, this, &TFmMain::roomStateItemClick);

    RoomBoardView* board = m_ui->Room_ListView;
    connect(board, &RoomBoardView::currentChanged, this, &TFmMain::roomSelected);
    connect(board, &RoomBoardView::tileClicked, this, &TFmMain::roomClicked);
    connect(board, &RoomBoardView::contextMenuWanted, this,
            [this](const QPoint& at) { m_roomStateMenu->popup(at); });
    // activated fires only on a user's choice, not on the setCurrentIndex calls in LoadBuilding,
    // so loading the boxes never redraws the board.
    connect(m_ui->ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(1); });
    connect(m_ui->ComboBox2, &QComboBox::activated, this, [this] { ComboBox1Change(2); });
    connect(m_ui->chkRoomSta, &QCheckBox::clicked, this, &TFmMain::chkRoomStaClick);
}

QString TFmMain::boardBuilding() const
{
    return m_ui->ComboBox1->currentText().trimmed();
}

QString TFmMain::boardFloor() const
{
    return m_ui->ComboBox2->currentText().trimmed();
}

void TFmMain::LoadBuilding()
{
    m_ui->ComboBox1->clear();
    m_ui->ComboBox1->addItems(m_dm.buildingNames());
    // findText gives -1 when DefBuildNm is not among the names, which leaves no building selected,
    // and the floor box is then filled for the empty current text.
    m_ui->ComboBox1->setCurrentIndex(m_ui->ComboBox1->findText(m_dm.config(ConfigKeys::DefBuildNm)));
    m_ui->ComboBox2->clear();
    m_ui->ComboBox2->addItems(m_dm.GetFloorFromBuilding(m_ui->ComboBox1->currentText()));
    // No floor is selected, so the board covers the whole building.
    m_ui->ComboBox2->setCurrentIndex(-1);
}

void TFmMain::ComboBox1Change(int tag)
{
    // Tag 1 comes from the building box and tag 2 from the floor box.
    if (tag == 1) {
        m_R_BuildNm = m_ui->ComboBox1->currentText();
        m_ui->ComboBox2->clear();
        m_ui->ComboBox2->addItems(m_dm.GetFloorFromBuilding(m_R_BuildNm));
        m_ui->ComboBox2->setCurrentIndex(-1);
        // A new building becomes the stored default and the board shows all of its floors.
        m_dm.stores().setConfig(ConfigKeys::DefBuildNm, m_R_BuildNm);
        Refresh_RoomSta(m_R_BuildNm, QString());
    } else {
        // A floor change keeps the building from m_R_BuildNm and does not read the building box
        // again.
        Refresh_RoomSta(m_R_BuildNm, m_ui->ComboBox2->currentText());
    }
}

void TFmMain::Refresh_RoomSta(const QString& aBuildNm, const QString& aFloor)
{
    RoomBoardRows rows;
    // A database failure is only logged, and the board is then built from the default-constructed
    // rows.
    try {
        rows = loadRoomBoard(m_dm.db(), aBuildNm, aFloor);
    } catch (const DatabaseError& e) {
        qWarning("room board: %s", e.what());
    }
    QList<RoomBoardView::Tile> tiles;
    tiles.reserve(rows.rooms.size());
    // Groups count floor changes in row order. For example, floors 1,1,2,1 give groups 0,0,1,2, so
    // a floor gets one group only when its rooms come together.
    int group = -1;
    QString previousFloor;
    for (const RoomTile& room : std::as_const(rows.rooms)) {
        if (group < 0 || room.floor != previousFloor)
            ++group;
        previousFloor = room.floor;
        // With states shown, the image index is the state minus 1. With states hidden, every tile
        // uses 0, which roomClicked treats as a room with nothing to show.
        tiles.append({room.name, room.roomType, m_showStates ? room.state - 1 : 0, group});
    }
    m_ui->Room_ListView->setTiles(std::move(tiles));
    // The label reads the total room count, then the occupied count, then the vacant count, each
    // after its message text.
    m_ui->LbRZ->setText(m_dm.text(TextKey{"Message", "MsgFJS"}) + QString::number(rows.rooms.size()) +
                        u"   "_s + m_dm.text(TextKey{"Message", "MsgRZ"}) + QString::number(rows.occupied) +
                        u"   "_s + m_dm.text(TextKey{"Message", "MsgKF"}) + QString::number(rows.vacant));
}

void TFmMain::roomSelected(int index)
{
    // An index of -1 clears the remembered room and disables the state item.
    m_R_ChangeStaRoomNo = index >= 0 ? m_ui->Room_ListView->tiles().at(index).caption : QString();
    m_roomStateItem->setEnabled(index >= 0);
}

void TFmMain::roomClicked(int index)
{
    const RoomBoardView::Tile& tile = m_ui->Room_ListView->tiles().at(index);
    if (tile.imageIndex == 0)
        return;
    // The guest is looked up by the building box's text and the tile's caption; nothing opens when
    // there is no guest.
    const std::optional<RoomGuest> guest = roomGuest(m_dm.db(), boardBuilding(), tile.caption);
    if (!guest)
        return;
    TfrmShowInfo info(m_dm, *guest, this);
    Modal::exec(info);
}

void TFmMain::roomStateItemClick()
{
    if (m_R_ChangeStaRoomNo.isEmpty())
        return;
    // The selected room is set to state 1 in the building shown in the box, and the board is then
    // redrawn for the current building and floor.
    m_dm.Change_RoomSta(boardBuilding(), m_R_ChangeStaRoomNo, 1);
    Refresh_RoomSta(boardBuilding(), boardFloor());
}

void TFmMain::chkRoomStaClick()
{
    m_showStates = m_ui->chkRoomSta->isChecked();
    // The value is stored as 1 or 0, which matches the check of ShowStatus at construction and in
    // Set_MainForm_Caption.
    m_dm.stores().setConfig(ConfigKeys::ShowStatus, m_showStates ? u"1"_s : u"0"_s);
    Refresh_RoomSta(boardBuilding(), boardFloor());
}

void TFmMain::RefreshRoomSta()
{
    try {
        // Stays that have expired by the clock's current time are released for the guest card
        // type. On a database error the method returns without redrawing.
        releaseExpiredStays(m_dm.db(), m_dm.clock().now(), m_cardTypes.guest(), m_showStates);
    } catch (const DatabaseError& e) {
        qWarning("release timer: %s", e.what());
        return;
    }
    // The board is redrawn only when states are shown, because hidden states draw every tile
    // alike.
    if (m_showStates)
        Refresh_RoomSta(boardBuilding(), boardFloor());
}

void TFmMain::ConnectToEncoder(bool aFirst)
{
    const QString connected = m_dm.text(TextKey{"Message", "Msg2"});
    const QString missing = m_dm.text(TextKey{"Message", "Msg3"});
    if (!aFirst)
        m_cards.CloseEncoder();
    if (m_cards.OpenEncoder()) {
        // The state is 1 when the encoder is connected and 2 when it is missing; 0 means no
        // attempt has been made yet. The same number is the panel's image index.
        m_encoderState = 1;
        m_encoderPanel->setText(connected);
        m_cards.EncoderBeep();
    } else {
        m_encoderState = 2;
        m_encoderPanel->setText(missing);
    }
    m_encoderPanel->setImageIndex(m_encoderState);
}

int TFmMain::currentPage() const
{
    return m_ui->PageControl1->currentIndex();
}

void TFmMain::showPage(int page)
{
    m_ui->PageControl1->setCurrentIndex(page);
}

bool TFmMain::eventFilter(QObject* watched, QEvent* event)
{
    // The logo page leads to the guest page without any permission check.
    if (watched == m_ui->logo_sys && event->type() == QEvent::MouseButtonDblClick) {
        showPage(1);
        return true;
    }
    if (watched == m_ui->logo_sys && event->type() == QEvent::Resize)
        m_ui->logo_sys->setPixmap(Images::logo(m_ui->logo_sys->size()));
    return QMainWindow::eventFilter(watched, event);
}

void TFmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The captions, the check-out time and the encoder connection are set up on the first show
    // only.
    if (m_shown)
        return;
    m_shown = true;
    Set_MainForm_Caption();
    const QTime checkOut = QTime::fromString(m_dm.config(ConfigKeys::CheckOutTime), u"H:mm"_s);
    // The time is parsed as H:mm, so 14:00 gives 14:00, while an unparsable value falls back to
    // noon.
    m_ui->DateTimePicker2->setTime(checkOut.isValid() ? checkOut : QTime(12, 0));
    // The first call only opens the encoder; the second closes and reopens it, and the panel shows
    // the second result.
    ConnectToEncoder(true);
    ConnectToEncoder(false);
}

void TFmMain::Set_MainForm_Caption()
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

    m_ui->lb0->setText(dm.text(TextKey{"label", "lb0"}));
    m_ui->lb1->setText(dm.text(TextKey{"label", "lb1"}));
    m_ui->lb2->setText(dm.text(TextKey{"label", "lb2"}));
    m_ui->lb3->setText(dm.text(TextKey{"label", "lb3"}));
    m_ui->lb4->setText(dm.text(TextKey{"label", "lb4"}));
    m_ui->lb5->setText(dm.text(TextKey{"label", "lb5"}));
    m_ui->lb10->setText(dm.text(TextKey{"label", "lb10"}));
    m_ui->chkRoomSta->setText(dm.text(TextKey{"CheckBox", "RoomStaSet"}));
    m_ui->ChkFS->setText(dm.text(TextKey{"label", "ChkFS"}));
    m_roomStateItem->setText(dm.text(TextKey{"label", "lb45"}));
    // ShowStatus is read again so that, after a re-login through m8, the checkbox matches the
    // stored setting.
    m_showStates = dm.config(ConfigKeys::ShowStatus) != u"0"_s;
    m_ui->chkRoomSta->setChecked(m_showStates);

    m_ui->BitBtn1->setText(dm.text(TextKey{"bitbtn", "NewEncode"}));
    m_ui->GroupBox1->setTitle(dm.text(TextKey{"GroupBox", "GroupBox1"}));
    m_ui->RadioButton17->setTitle(dm.text(TextKey{"RadioButton", "RadioButton17"}));
    m_ui->SBNewCard->setText(dm.text(TextKey{"bitbtn", "Suspend"}));
    m_ui->SBDuplicate->setText(dm.text(TextKey{"bitbtn", "Duplicate"}));
    m_ui->BitBtn2->setText(dm.text(TextKey{"bitbtn", "Close"}));
    m_ui->CheckBox1->setText(dm.text(TextKey{"CheckBox", "CheckBox1"}));
    m_ui->CheckBox2->setText(dm.text(TextKey{"CheckBox", "CheckBox2"}));
    m_ui->CheckBox3->setText(dm.text(TextKey{"CheckBox", "CheckBox3"}));
    m_ui->CheckBox4->setText(dm.text(TextKey{"CheckBox", "CheckBox4"}));
    m_ui->CheckBox5->setText(dm.text(TextKey{"CheckBox", "CheckBox5"}));
    m_ui->CheckBox6->setText(dm.text(TextKey{"CheckBox", "CheckBox6"}));
    m_ui->CheckBox7->setText(dm.text(TextKey{"CheckBox", "CheckBox7"}));
    m_ui->CheckBox8->setText(dm.text(TextKey{"CheckBox", "CheckBox8"}));
    m_ui->CheckBox9->setText(dm.text(TextKey{"CheckBox", "CheckBox9"}));
    m_ui->CheckBox12->setText(dm.text(TextKey{"CheckBox", "CheckBox12"}));
    m_ui->GroupBox4->setTitle(dm.text(TextKey{"label", "lb46"}));
    m_ui->CheckBox16->setText(dm.text(TextKey{"CheckBox", "CheckBox16"}));
    m_ui->CheckBox17->setText(dm.text(TextKey{"CheckBox", "CheckBox17"}));
    m_ui->CheckBox18->setText(dm.text(TextKey{"CheckBox", "CheckBox18"}));

    // F8 decides whether ChkFS is shown and F14 its default check. F13 shows BitBtn3, and
    // BitBtn3's visibility decides whether guestCardRequest passes the elevator floors.
    m_ui->ChkFS->setVisible(dm.Get_permissionFS(u"F8"_s));
    m_ui->ChkFS->setChecked(dm.Get_permissionFS(u"F14"_s));
    m_ui->ChkCK->setText(dm.text(TextKey{"label", "lbck"}));
    m_ui->BitBtn3->setText(dm.text(TextKey{"Title", "ElevFloorTitle"}));
    m_ui->BitBtn3->setVisible(dm.Get_permissionFS(u"F13"_s));
}

void TFmMain::m2Click()
{
    // Each menu handler simply returns when its permission code (F2 to F5) is refused.
    if (!m_dm.Get_permission(u"F2"_s))
        return;
    showPage(1);
    m_ui->Edit1->setFocus();
}

void TFmMain::m3Click()
{
    if (!m_dm.Get_permission(u"F3"_s))
        return;
    TFmStaff window(m_dm, m_cards, m_cardTypes, this);
    Modal::exec(window);
}

void TFmMain::m4Click()
{
    if (!m_dm.Get_permission(u"F4"_s))
        return;
    TFmFunctionCard window(m_dm, m_cards, m_cardTypes, this);
    Modal::exec(window);
}

void TFmMain::m5Click()
{
    if (!m_dm.Get_permission(u"F5"_s))
        return;
    // The read card window receives a callback that redraws the board for the building and floor
    // boxes as they stand when it runs.
    TFmReadCard window(
        m_dm, m_cards,
        [this] {
            Refresh_RoomSta(m_ui->ComboBox1->currentText().trimmed(),
                            m_ui->ComboBox2->currentText().trimmed());
        },
        this);
    Modal::exec(window);
}

void TFmMain::m8Click()
{
    if (!m_dm.messages().askOkCancel(u"Hint"_s, MessageIcon::Question,
                                     m_dm.text(TextKey{"Message", "Msg42"})))
        return;
    // The session flag is set before the login window opens, and the window's callback applies the
    // texts again for the new operator.
    m_dm.session().LoginFromMainWindow = true;
    showPage(0);
    TFmLogin login(
        m_dm, [this] { Set_MainForm_Caption(); }, this);
    Modal::exec(login);
    // A close asked for by the login skips the confirmation in closeEvent.
    if (login.closeRequested()) {
        m_closeWithoutAsking = true;
        close();
    }
}

void TFmMain::m9Click()
{
    showPage(0);
    TFmAbout about(m_dm, this);
    Modal::exec(about);
}

void TFmMain::closeEvent(QCloseEvent* event)
{
    // When the flag is not set, Cancel ignores the event and keeps the window open; otherwise both
    // stores are closed before the window accepts the close.
    if (!m_closeWithoutAsking && !m_dm.messages().askOkCancel(u"Hint"_s, MessageIcon::Question,
                                                              m_dm.text(TextKey{"Message", "Msg41"}))) {
        event->ignore();
        return;
    }
    m_dm.stores().CloseBoth();
    event->accept();
}
