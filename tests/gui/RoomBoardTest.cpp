/*
 * Checks the main window's room board, its building and floor boxes, its room menus, release timer
 * and encoder panel over a small hotel built in the fixture. Tiles are read as caption@group#image
 * strings, so one list comparison covers order, grouping by floor and the image picked by room
 * state. Database failures are caused by renaming tables under the open window, and a held write
 * lock by a transaction left open on the installation's database. The release timer's work runs
 * off the GUI thread, so tests go through releaseAndWait, which starts a run and pumps the event
 * loop until the window reports it done.
 */
#include "WindowFixture.h"
#include "core/card/CardImage.h"
#include "core/ops/records/WhoCanOpen.h"
#include "core/settings/ConfigKeys.h"
#include "gui/MainWindow.h"
#include "gui/RoomBoardView.h"
#include "gui/StatusPanel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;

namespace {
// A small hotel: building "B" (address 2) with rooms 101 and 9, 10 on floors 2 and 1, and building
// "A1" (address 1) with one room.
class RoomBoardTest : public WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        addBuilding(u"B"_s, 2);
        addBuilding(u"A1"_s, 1);
        addRoom(u"B"_s, u"2"_s, u"101"_s, 1);
        addRoom(u"B"_s, u"1"_s, u"10"_s, 2);
        addRoom(u"B"_s, u"1"_s, u"9"_s, 3);
        addRoom(u"A1"_s, u"1"_s, u"O'Neil's 1"_s, 1);
        // B is made the default building, and OpenConfig reloads the configuration into the data
        // module before any window is built.
        installation.setConfig(ConfigKeys::DefBuildNm, u"B"_s);
        dm->stores().OpenConfig();
        logInAs(u"1"_s, u"Admin"_s);
    }
    void addBuilding(const QString& name, int address)
    {
        HotelRows::addBuilding(installation.db(), name, QString::number(address));
    }
    void addRoom(const QString& building, const QString& floor, const QString& room, int state)
    {
        Database& db = installation.db();
        // A floor row is added only the first time a building and floor pair is seen, so rooms 9
        // and 10 share floor 1 of B.
        if (!db.scalar(u"SELECT count(*) FROM floor WHERE building_name=? AND floor_name=?"_s,
                       {building, floor})
                 .toInt())
            HotelRows::addFloor(db, building, floor, floor);
        // The fifth field is the room name's last two characters: 101 gives 01, while 9 stays 9.
        HotelRows::addRoom(db, {room, building, floor, room, room.right(2), u"Standard"_s, false, {}});
        dm->Change_RoomSta(building, room, state);
    }
    // Fills the guest columns of a room, with check-in two days before checkOut.
    void setStay(const QString& room, const QDateTime& checkOut)
    {
        Database& db = installation.db();
        db.exec(u"UPDATE room SET UserName=?, UserId=?, CheckIn=?, CheckOut=? WHERE room_name=?"_s,
                {u"Guest "_s + room, u"ID"_s + room, db.timeValue(checkOut.addDays(-2)),
                 db.timeValue(checkOut), room});
    }
    void addRegisterRow(const QString& cardNo, const QString& type, const QDateTime& checkOut)
    {
        ::addRegisterRow(installation.db(), {cardNo, {}, {}, {}, type, u"10"_s, u"B"_s, {}, checkOut});
    }
    // The timer's work runs on a thread of its own; the window hears of its end from its event loop.
    static void releaseAndWait(MainWindow& window)
    {
        // releaseEndedStays only starts the run; releasing() must be true right after, or the wait
        // would prove nothing.
        window.releaseEndedStays();
        ASSERT_TRUE(window.releasing());
        // Waits at most ten seconds, polling the event loop in 10 ms slices, so a run that never
        // ends fails the test instead of hanging it.
        const QDeadlineTimer deadline(10'000);
        while (window.releasing() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_FALSE(window.releasing());
    }
    int roomState(const QString& room)
    {
        return installation.db().scalar(u"SELECT room_sta FROM room WHERE room_name=?"_s, {room}).toInt();
    }
    QStringList registerCards()
    {
        QStringList cards;
        // The register is read from the blacklist table, sorted by card number so comparisons do
        // not depend on insertion order.
        QSqlQuery q = installation.db().exec(u"SELECT Black_CardNo FROM blacklist ORDER BY Black_CardNo"_s);
        while (q.next())
            cards.append(q.value(0).toString());
        return cards;
    }
    static RoomBoardView* board(MainWindow& w) { return w.findChild<RoomBoardView*>(u"Room_ListView"_s); }
    static QStringList captions(MainWindow& w)
    {
        QStringList result;
        for (const RoomBoardView::Tile& t : board(w)->tiles())
            result.append(t.caption + u'@' + QString::number(t.group) + u'#' + QString::number(t.imageIndex));
        return result;
    }
    static QString summary(MainWindow& w) { return w.findChild<QLabel*>(u"LbRZ"_s)->text(); }
};
} // namespace

TEST_F(RoomBoardTest, RoomsAreInNaturalOrderGroupedWhereTheFloorChangesWithImagesByState)
{
    MainWindow window(*dm, cards);
    // 9 and 10 on floor 1, then 101 on floor 2; state 3 shows the third image and counts as occupied.
    EXPECT_EQ(captions(window), QStringList({u"9@0#2"_s, u"10@0#1"_s, u"101@1#0"_s}));
    // The summary counts three rooms, two of them occupied (states 2 and 3) and one vacant, with
    // three spaces after each count but the last.
    EXPECT_EQ(summary(window), text(TextKey{"Message", "MsgFJS"}) + u"3   "_s +
                                   text(TextKey{"Message", "MsgRZ"}) + u"2   "_s +
                                   text(TextKey{"Message", "MsgKF"}) + u"1"_s);
    auto* buildings = window.findChild<QComboBox*>(u"ComboBox1"_s);
    QStringList names;
    for (int i = 0; i < buildings->count(); ++i)
        names.append(buildings->itemText(i));
    // Buildings keep the order they were added, B before A1, and the configured default B is
    // selected.
    EXPECT_EQ(names, QStringList({u"B"_s, u"A1"_s}));
    EXPECT_EQ(buildings->currentText(), u"B"_s);
}

TEST_F(RoomBoardTest, ChoosingABuildingOrFloorRefreshesAndTheBuildingIsRemembered)
{
    {
        MainWindow window(*dm, cards);
        auto* buildings = window.findChild<QComboBox*>(u"ComboBox1"_s);
        buildings->setCurrentIndex(buildings->findText(u"A1"_s));
        // setCurrentIndex does not emit activated, the signal the window listens to, so the test
        // emits it itself.
        Q_EMIT buildings->activated(buildings->currentIndex());
        EXPECT_EQ(captions(window), QStringList{u"O'Neil's 1@0#0"_s});
        EXPECT_EQ(window.R_BuildNm(), u"A1"_s);
        // The chosen building is stored at once; choosing B again below stores B, which the next
        // window opens on.
        EXPECT_EQ(installation.config(ConfigKeys::DefBuildNm), u"A1"_s);

        buildings->setCurrentIndex(buildings->findText(u"B"_s));
        Q_EMIT buildings->activated(buildings->currentIndex());
        auto* floors = window.findChild<QComboBox*>(u"ComboBox2"_s);
        floors->setCurrentIndex(floors->findText(u"2"_s));
        Q_EMIT floors->activated(floors->currentIndex());
        // With floor 2 chosen only room 101 remains, now in group 0.
        EXPECT_EQ(captions(window), QStringList{u"101@0#0"_s});
    }
    MainWindow next(*dm, cards);
    EXPECT_EQ(next.R_BuildNm(), u"B"_s);
}

TEST_F(RoomBoardTest, AnOccupiedRoomClickedShowsItsGuestAndAVacantOneNothing)
{
    setStay(u"10"_s, clock.now().addDays(1));
    MainWindow window(*dm, cards);
    QStringList shown;
    // The hook records the three line edits of any modal dialog that opens.
    Modal::setHook([&shown](QDialog& dialog) {
        for (const char* field : {"EdRoom", "EdUserName", "EdUserId"})
            shown.append(dialog.findChild<QLineEdit*>(QString::fromLatin1(field))->text());
        return int(QDialog::Accepted);
    });
    RoomBoardView* view = board(window);
    Q_EMIT view->tileClicked(2); // 101, vacant
    // A vacant room opens no dialog.
    EXPECT_TRUE(shown.isEmpty());
    Q_EMIT view->tileClicked(1); // 10, occupied
    EXPECT_EQ(shown, QStringList({u"10"_s, u"Guest 10"_s, u"ID10"_s}));
}

TEST_F(RoomBoardTest, TheRoomStateMenuFreesTheSelectedRoom)
{
    MainWindow window(*dm, cards);
    // The first action of the room state menu frees a room; it stays disabled until a tile is
    // current.
    QAction* item = window.roomStateMenu()->actions().first();
    EXPECT_FALSE(item->isEnabled());
    board(window)->setCurrentIndex(1);
    // Index 1 is room 10 in board order, which the window records as the room to change.
    EXPECT_EQ(window.R_ChangeStaRoomNo(), u"10"_s);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_EQ(roomState(u"10"_s), 1);
    // Room 10 falls to the first image and the board is redrawn at once.
    EXPECT_EQ(captions(window), QStringList({u"9@0#2"_s, u"10@0#0"_s, u"101@1#0"_s}));
}

TEST_F(RoomBoardTest, TheRoomPopupShowsWhoCanOpenTheRoomAndOpensTheReplacementOfAListedCard)
{
    prepareCardLayer();
    const QString hotel = dm->GetAuthCard_Code();
    const auto bcd = [](int value) {
        // Packs two decimal digits into one byte, high digit in the top nibble: 25 gives 0x25.
        return static_cast<std::uint8_t>((value / 10) << 4 | value % 10);
    };
    const auto group = [&bcd](CardImage& image, int first, const QDateTime& t) {
        // Six bytes from first: second, minute, hour, day, month and two-digit year, each packed
        // as above.
        const int values[] = {t.time().second(), t.time().minute(), t.time().hour(),
                              t.date().day(),    t.date().month(),  t.date().year() % 100};
        for (int i = 0; i < 6; ++i)
            image.putByte(first + i, bcd(values[i]));
    };
    // A guest card of room 10 (building 2, floor 1), one of room 9, and a master card.
    const auto enter = [&](const QString& number, int type, int room, const QString& kindName) {
        CardImage image;
        for (int i = 0; i < 3; ++i)
            image.put(i, QStringView(hotel).mid(2 * i, 2));
        image.putByte(3, static_cast<std::uint8_t>(type));
        // Only type 0x0D fills bytes 5 and 6, the number at 9 to 11, both time groups and the room
        // at byte 32; the other type puts its number at bytes 4 to 6 and 0x04 at byte 7.
        if (type == 0x0D) {
            image.putByte(5, 2);
            image.putByte(6, 1);
            for (int i = 0; i < 3; ++i)
                image.put(9 + i, QStringView(number).mid(2 * i, 2));
            group(image, 16, clock.now().addDays(-101));
            group(image, 22, clock.now().addDays(1));
            image.putByte(32, static_cast<std::uint8_t>(room));
        } else {
            for (int i = 0; i < 3; ++i)
                image.put(4 + i, QStringView(number).mid(2 * i, 2));
            image.putByte(7, 0x04);
        }
        ::addRegisterRow(installation.db(), RegisterRow{number,
                                                        u"ID"_s,
                                                        u"Holder "_s + number,
                                                        clock.now(),
                                                        kindName,
                                                        QString::number(room),
                                                        u"B"_s,
                                                        {},
                                                        {}});
        // fileCard records the image so the who-can-open query finds it with its register row.
        WhoCanOpen::fileCard(installation.db(), image);
    };
    enter(u"100010"_s, 0x0D, 10, dm->text(TextKey{"Cardtype", "P7"}));
    enter(u"100009"_s, 0x0D, 9, dm->text(TextKey{"Cardtype", "P7"}));
    enter(u"200000"_s, 0x0C, 0, dm->text(TextKey{"Cardtype", "P1"}));

    MainWindow window(*dm, cards);
    QAction* item = window.whoCanOpenItem();
    ASSERT_TRUE(window.roomStateMenu()->actions().contains(item));
    EXPECT_FALSE(item->isEnabled());
    board(window)->setCurrentIndex(1);
    // With room 10 current, the list should hold its guest card and the master card but not the
    // card of room 9.
    ASSERT_TRUE(item->isEnabled());
    QStringList listed;
    QStringList opened;
    Modal::setHook([&](QDialog& dialog) {
        opened.append(dialog.objectName());
        // Only the first dialog is inspected; the one opened by the replace button is just named
        // and rejected.
        if (opened.size() > 1)
            return int(QDialog::Rejected);
        auto* grid = dialog.findChild<QTableWidget*>(u"grdCards"_s);
        for (int row = 0; row < grid->rowCount(); ++row)
            listed.append(grid->item(row, 1)->text() + u' ' + grid->item(row, 5)->text());
        auto* replace = dialog.findChild<QPushButton*>(u"btnReplace"_s);
        // Replace stays disabled until a row is selected.
        EXPECT_FALSE(replace->isEnabled());
        grid->selectRow(0);
        EXPECT_TRUE(replace->isEnabled());
        replace->click();
        return int(QDialog::Rejected);
    });
    item->trigger();
    EXPECT_EQ(listed, QStringList({u"100010 "_s + dm->text(TextKey{"WhoCanOpen", "WhyGuest"}).arg(u"10"_s),
                                   u"200000 "_s + dm->text(TextKey{"WhoCanOpen", "WhyMaster"})}));
    EXPECT_EQ(opened, QStringList({u"TFmWhoCanOpen"_s, u"TFmBlackList"_s}));
    // The replacement takes the card type of the selected row, the guest card of room 10.
    EXPECT_EQ(dm->replacement().currentCardTypeName, dm->text(TextKey{"Cardtype", "P7"}));
}

TEST_F(RoomBoardTest, TheReleaseTimerFreesPassedStaysAndPurgesTheRegister)
{
    const QString guest = dm->text(TextKey{"Cardtype", "P7"});
    const QString master = dm->text(TextKey{"Cardtype", "P1"});
    setStay(u"10"_s, clock.now().addSecs(3600));
    addRegisterRow(u"111111"_s, guest, clock.now().addSecs(3600));
    addRegisterRow(u"222222"_s, guest, QDateTime());
    addRegisterRow(u"333333"_s, master, clock.now().addSecs(-60));
    MainWindow window(*dm, cards);
    // The timer runs every 300000 ms, five minutes, and is active as soon as the window is built.
    EXPECT_EQ(window.releaseTimer()->interval(), 300000);
    EXPECT_TRUE(window.releaseTimer()->isActive());

    // The first run keeps room 10 and the guest row ending in an hour, drops the guest row with no
    // checkout, and keeps the master row although its time has passed.
    releaseAndWait(window);
    EXPECT_EQ(roomState(u"10"_s), 2);
    EXPECT_EQ(registerCards(), QStringList({u"111111"_s, u"333333"_s}));

    // An hour and a second later the stay and its guest row have ended, so the run frees room 10
    // and the board shows it with the first image.
    clock.advanceSeconds(3601);
    releaseAndWait(window);
    EXPECT_EQ(roomState(u"10"_s), 1);
    EXPECT_EQ(registerCards(), QStringList{u"333333"_s});
    EXPECT_EQ(captions(window).at(1), u"10@0#0"_s);
}

TEST_F(RoomBoardTest, WithoutStatesTheBoardShowsNoImagesClicksOpenNothingAndTheTimerOnlyPurges)
{
    installation.setConfig(ConfigKeys::ShowStatus, u"0"_s);
    // OpenConfig makes the data module see ShowStatus turned off.
    dm->stores().OpenConfig();
    const QString guest = dm->text(TextKey{"Cardtype", "P7"});
    setStay(u"10"_s, clock.now().addSecs(-1));
    addRegisterRow(u"111111"_s, guest, clock.now().addSecs(-1));
    MainWindow window(*dm, cards);
    window.Set_MainForm_Caption();
    EXPECT_FALSE(window.findChild<QCheckBox*>(u"chkRoomSta"_s)->isChecked());
    // Every tile uses the first image whatever its state.
    EXPECT_EQ(captions(window), QStringList({u"9@0#0"_s, u"10@0#0"_s, u"101@1#0"_s}));
    bool opened = false;
    Modal::setHook([&opened](QDialog&) {
        opened = true;
        return 0;
    });
    // Clicking occupied room 10 opens nothing while states are hidden.
    Q_EMIT board(window)->tileClicked(1);
    EXPECT_FALSE(opened);
    // The run still purges the ended guest row but leaves room 10 occupied.
    releaseAndWait(window);
    EXPECT_EQ(roomState(u"10"_s), 2);
    EXPECT_TRUE(registerCards().isEmpty());

    // Ticking the box shows the states again and remembers it.
    window.findChild<QCheckBox*>(u"chkRoomSta"_s)->click();
    EXPECT_EQ(installation.config(ConfigKeys::ShowStatus), u"1"_s);
    EXPECT_EQ(captions(window), QStringList({u"9@0#2"_s, u"10@0#1"_s, u"101@1#0"_s}));
}

TEST_F(RoomBoardTest, TheEncoderPanelFollowsTheEncoder)
{
    using State = MainWindow::EncoderState;
    MainWindow window(*dm, cards);
    EXPECT_EQ(window.encoderState(), State::NotTried);
    window.show(); // opens, closes and opens the encoder
    EXPECT_EQ(window.encoderState(), State::Connected);
    EXPECT_EQ(window.encoderPanel()->text(), text(TextKey{"Message", "Msg2"}));
    EXPECT_EQ(window.encoderPanel()->imageIndex(), 1);
    // Showing the window leaves two beeps on the encoder.
    EXPECT_EQ(encoder.beepCount(), 2);

    const QString store = installation.path(u"cards"_s);
    // Removing the card store directory makes the fake encoder unreachable; m13 then tries again
    // and reports Msg3 with image 2.
    QDir(store).removeRecursively();
    window.findChild<QAction*>(u"m13"_s)->trigger();
    EXPECT_EQ(window.encoderState(), State::NotConnected);
    EXPECT_EQ(window.encoderPanel()->text(), text(TextKey{"Message", "Msg3"}));
    EXPECT_EQ(window.encoderPanel()->imageIndex(), 2);

    // With the directory back, m13 connects again.
    QDir().mkpath(store);
    window.findChild<QAction*>(u"m13"_s)->trigger();
    EXPECT_EQ(window.encoderState(), State::Connected);
}

// A board query that fails is the database's failure: the message says so, and the board, its
// summary and the remembered building stay as they were instead of showing an empty hotel.
TEST_F(RoomBoardTest, AFailingBoardQueryShowsTheDatabaseMessageAndKeepsTheBoard)
{
    MainWindow window(*dm, cards);
    const QStringList before = captions(window);
    const QString summaryBefore = summary(window);
    // Renaming the room table makes every board query fail while the window stays up.
    installation.db().exec(u"ALTER TABLE room RENAME TO room_away"_s);
    // Only the part before the %1 placeholder is fixed, so the messages are compared against that
    // prefix.
    const QString databaseMessage = text(TextKey{"Message", "MsgDbFailed"}).section(u"%1"_s, 0, 0);

    struct Action
    {
        const char* name;
        std::function<void()> run;
    };
    auto* floors = window.findChild<QComboBox*>(u"ComboBox2"_s);
    // Three ways to refresh the board, each expected to raise one Error box and leave the tiles
    // and summary as they were.
    const QList<Action> actions = {
        {"a floor chosen",
         [&] {
             Q_EMIT floors->activated(0);
         }},
        {"the release timer",
         [&] {
             releaseAndWait(window);
         }},
        {"the room states box",
         [&] {
             window.findChild<QCheckBox*>(u"chkRoomSta"_s)->click();
         }},
    };
    for (const Action& action : actions) {
        // SCOPED_TRACE names the action in any failure during this pass.
        SCOPED_TRACE(action.name);
        // Cleared each pass so each action's messages are counted alone.
        messages.clear();
        action.run();
        ASSERT_EQ(messages.entries().size(), 1);
        EXPECT_EQ(messages.entries()[0].caption, u"Error"_s);
        EXPECT_EQ(messages.entries()[0].icon, MessageIcon::Error);
        EXPECT_TRUE(messages.entries()[0].text.startsWith(databaseMessage))
            << messages.entries()[0].text.toStdString();
        EXPECT_EQ(captions(window), before);
        EXPECT_EQ(summary(window), summaryBefore);
    }

    // The program goes on: with the table back, the same action works.
    installation.db().exec(u"ALTER TABLE room_away RENAME TO room"_s);
    messages.clear();
    floors->setCurrentIndex(floors->findText(u"2"_s));
    Q_EMIT floors->activated(floors->currentIndex());
    EXPECT_TRUE(messages.entries().isEmpty());
    // With the table back, choosing floor 2 shows 101 alone and raises no message.
    EXPECT_EQ(captions(window), QStringList{u"101@0#0"_s});
}

// The building list that cannot be read is the database's failure, at the window's start and when the
// structure is reloaded: the message says so, and the buildings shown stay rather than an empty list.
TEST_F(RoomBoardTest, AnUnreadableBuildingListShowsTheDatabaseMessageAndNoEmptyHotel)
{
    MainWindow window(*dm, cards);
    auto* buildings = window.findChild<QComboBox*>(u"ComboBox1"_s);
    const auto listed = [buildings] {
        QStringList names;
        for (int i = 0; i < buildings->count(); ++i)
            names.append(buildings->itemText(i));
        return names;
    };
    ASSERT_EQ(listed(), (QStringList{u"B"_s, u"A1"_s}));
    // With the building table renamed, both a reload and a newly built window must report the
    // database error.
    installation.db().exec(u"ALTER TABLE building RENAME TO building_away"_s);
    const QString databaseMessage = text(TextKey{"Message", "MsgDbFailed"}).section(u"%1"_s, 0, 0);
    const auto expectDatabaseMessage = [&] {
        ASSERT_EQ(messages.entries().size(), 1);
        EXPECT_EQ(messages.entries()[0].caption, u"Error"_s);
        EXPECT_TRUE(messages.entries()[0].text.startsWith(databaseMessage))
            << messages.entries()[0].text.toStdString();
    };

    messages.clear();
    window.reloadStructure();
    expectDatabaseMessage();
    // The failed reload keeps the buildings already listed.
    EXPECT_EQ(listed(), (QStringList{u"B"_s, u"A1"_s}));

    messages.clear();
    MainWindow started(*dm, cards);
    expectDatabaseMessage();
}

// Another desk holding the database's write lock through a run of the release timer is no failure
// to show: nothing is released and no message box waits for the operator; the next run releases.
TEST_F(RoomBoardTest, AReleaseRunThatFindsTheDatabaseHeldIsTriedAgainAtTheNextRunWithoutAMessage)
{
    setStay(u"10"_s, clock.now().addSecs(-60));
    MainWindow window(*dm, cards);
    messages.clear();

    // A write transaction left open on the installation's database holds the lock for the whole
    // run.
    installation.db().beginWrite();
    releaseAndWait(window);
    // Rolled back after the run so the next run finds the database free.
    installation.db().rollback();
    EXPECT_TRUE(messages.entries().isEmpty()) << messages.texts().join(u'|').toStdString();
    // The ended stay is not freed while the lock is held, and no message is raised.
    EXPECT_EQ(roomState(u"10"_s), 2);

    releaseAndWait(window);
    EXPECT_TRUE(messages.entries().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(roomState(u"10"_s), 1);
}
