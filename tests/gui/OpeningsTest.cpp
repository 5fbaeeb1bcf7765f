/*
 * Drives the opening-records window over a record card placed in the virtual card store. SetUp
 * logs in the administrator, adds the building Main at address 1, and creates and places one card
 * with a fixed serial. It also stores an issued-card record for card 123456, and the grid takes
 * its guest name from that record. Each test composes the card's slots, opens the window and
 * clicks its buttons by object name. It then checks the grid, the count label, the enabled buttons
 * and the recorded messages. The filter dialog, print preview, file chooser and desktop opener are
 * answered through hooks, and the exported XLSX and PDF files are read back.
 */
#include "../records/RecordCardFixture.h"
#include "FindWidget.h"
#include "ReportReaders.h"
#include "WindowFixture.h"
#include "core/settings/CardTypeNames.h"
#include "gui/FileChooser.h"
#include "gui/OpeningsDialog.h"
#include "gui/OpeningsFilterDialog.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>

#include <functional>

using namespace Qt::StringLiterals;

namespace {
// The opening-records window over a record card a room lock of Main (address 1), floor 3, room 09
// filled, with the administrator logged in.
class OpeningsWindowTest : public WindowFixture
{
protected:
    // The serial of the one card every test composes and places. newCard must return it unchanged.
    static constexpr const char* kSerial = "0F0F0F0F";

    void SetUp() override
    {
        WindowFixture::SetUp();
        logInAs(u"1"_s, u"Administrator"_s);
        HotelRows::addBuilding(db(), u"Main"_s, u"1"_s);
        // Stops SetUp if the helper failed an assertion of its own.
        ASSERT_NO_FATAL_FAILURE(openCardLayer());
        ASSERT_EQ(cardStore.newCard(CardKind::Classic4K, false, {}, QString::fromLatin1(kSerial)),
                  QString::fromLatin1(kSerial));
        ASSERT_TRUE(cardStore.place(QString::fromLatin1(kSerial)));
        // An issued card 123456 for room 309, guest Ann Example, operator Desk, at the fixture
        // clock's time. Rows read from the card take their name from it.
        dm->InsertIssCardRec(text(TextKey{"Cardtype", "P7"}), u"309"_s, u"123456"_s, clock.now(), {}, {},
                             u"P-1"_s, u"Ann Example"_s, u"Desk"_s);
    }

    void compose(const ComposedRecordCard& card)
    {
        ASSERT_NO_FATAL_FAILURE(composeRecordCard(cardStore, QString::fromLatin1(kSerial), hotel, card));
    }

    // Looks in the open window, so open() must have run first, because window is null until then.
    template <typename T> T* child(const char* name) { return findWidget<T>(*window, name); }

    // Kept separate from SetUp so each test composes the card before the window exists. show()
    // makes isVisible checks such as Panel2 meaningful.
    void open()
    {
        window =
            std::make_unique<OpeningsDialog>(*dm, cards, CardTypeNames::read(*dm->stores().LanguageStore()));
        window->show();
    }

    // The card of the first test: records 1 (10:30) and 2 (09:00) of 10 May 2024 by card 123456.
    void composeTwoRecords()
    {
        ComposedRecordCard card;
        card.floor = 3;
        card.room = 9;
        card.kind = 0x00;
        // The ring starts at slot 2. The grid lists slot 2 as record 1 and slot 1 before it as
        // record 2.
        card.ringStart = 2;
        card.slots[2] = slotText(u"0D"_s, u"123456"_s, u"3010100524"_s);
        card.slots[1] = slotText(u"0D"_s, u"123456"_s, u"0009100524"_s);
        compose(card);
    }

    // The names of the window's enabled buttons, in the order of the button row.
    QStringList enabledButtons()
    {
        QStringList names;
        // A fixed order, so two results are equal only when exactly the same buttons are enabled.
        for (const char* name :
             {"BitBtn12", "btnShowData", "btnShowAllRecords", "BitBtn15", "BitBtn2", "BitBtn1"})
            if (child<QPushButton>(name)->isEnabled())
                names.append(QString::fromLatin1(name));
        return names;
    }

    // The filter dialog, when it comes up, is shown and its `button` clicked.
    void answerFilterWith(const char* button)
    {
        // The hook counts every filter dialog in filtersOpened. A missing button fails the test
        // but still returns the dialog's result, so the window is not left waiting.
        Modal::setHook([this, button](QDialog& dialog) {
            EXPECT_NE(qobject_cast<OpeningsFilterDialog*>(&dialog), nullptr);
            dialog.show();
            auto* pressed = dialog.findChild<QPushButton*>(QString::fromLatin1(button));
            EXPECT_NE(pressed, nullptr) << button;
            if (pressed)
                pressed->click();
            ++filtersOpened;
            return dialog.result();
        });
    }

    // Null until open(). Destroyed with the fixture.
    std::unique_ptr<OpeningsDialog> window;
    int filtersOpened = 0;
};

TEST_F(OpeningsWindowTest, TheReadButtonListsTheCardsRowsWithTheirCount)
{
    ComposedRecordCard card;
    card.floor = 3;
    card.room = 9;
    card.kind = 0x00;
    card.ringStart = 2;
    card.slots[2] = slotText(u"0D"_s, u"123456"_s, u"3010100524"_s);
    card.slots[1] = slotText(u"0D"_s, u"123456"_s, u"0009100524"_s);
    // A slot far from the ring with an invalid date. It must be counted as skipped, not listed.
    card.slots[210] = slotText(u"0D"_s, u"123456"_s, u"0009311324"_s); // month 13
    compose(card);
    open();
    auto* grid = child<QTableWidget>("DBGrid1");
    // The grid is empty before a read, while the headers and captions already come from the text
    // table.
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), text(TextKey{"label", "lb43"}));
    EXPECT_EQ(child<QPushButton>("BitBtn12")->text(), text(TextKey{"bitbtn", "bitbtn12"}));

    child<QPushButton>("BitBtn12")->click();
    // On a wrong count, the failure output joins every recorded message.
    ASSERT_EQ(grid->rowCount(), 2) << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(grid->item(0, 0)->text(), u"1"_s);
    EXPECT_EQ(grid->item(0, 1)->text(), u"Main"_s);
    // Floor 3 and room 9 are shown as 0309.
    EXPECT_EQ(grid->item(0, 2)->text(), u"0309"_s);
    EXPECT_EQ(grid->item(0, 3)->text(), text(TextKey{"Menu", "m2"}));
    EXPECT_EQ(grid->item(0, 5)->text(), u"Ann Example"_s);
    EXPECT_TRUE(grid->item(0, 6)->text().contains(u"10:30"_s));
    const QString count = child<QLabel>("m6")->text();
    // The label starts with the m6 text and ": 2", and also mentions the one skipped record.
    EXPECT_TRUE(count.startsWith(text(TextKey{"Menu", "m6"}) + u": 2"_s)) << count.toStdString();
    EXPECT_TRUE(count.contains(u'1')) << count.toStdString(); // one record skipped
    EXPECT_TRUE(child<QPushButton>("BitBtn12")->isEnabled());
    // Panel2 stays hidden after a read.
    EXPECT_FALSE(child<QWidget>("Panel2")->isVisible());
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(OpeningsWindowTest, ACardNoLockFilledShowsItsMessageAndKeepsTheButton)
{
    ComposedRecordCard card;
    // filled = 0 makes the card one no lock filled. Reading shows Msg36, lists nothing and leaves
    // the read button usable.
    card.filled = 0;
    compose(card);
    open();
    child<QPushButton>("BitBtn12")->click();
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_EQ(messages.texts().at(0), text(TextKey{"Message", "Msg36"}));
    EXPECT_EQ(child<QTableWidget>("DBGrid1")->rowCount(), 0);
    EXPECT_TRUE(child<QPushButton>("BitBtn12")->isEnabled());
}
TEST_F(OpeningsWindowTest, TheToggleTheHistoryAndTheReadEachEnableTheirButtons)
{
    composeTwoRecords();
    // An older opening, and one outside the last month: the history lists the card's two and this one.
    for (const QDateTime& time :
         {QDateTime(QDate(2024, 4, 20), QTime(8, 0)), QDateTime(QDate(2024, 3, 1), QTime(8, 0))})
        db().exec(
            u"INSERT INTO AllOpenings (BuildingName, RoomNo, CardType, CardNo, UserName, OpeningsTm) "
            u"VALUES (?,?,?,?,?,?)"_s,
            {u"Annex"_s, u"0101"_s, text(TextKey{"Menu", "m2"}), u"654321"_s, u""_s, db().timeValue(time)});
    open();
    const QString showRecords = text(TextKey{"bitbtn", "ShowRecords"});
    EXPECT_EQ(child<QPushButton>("btnShowAllRecords")->text(), text(TextKey{"bitbtn", "ShowHistory"}));
    EXPECT_EQ(child<QPushButton>("BitBtn15")->text(), text(TextKey{"bitbtn", "bitbtn15"}));
    EXPECT_EQ(child<QPushButton>("BitBtn2")->text(), text(TextKey{"bitbtn", "bitbtn14"}));

    // empty is the set while nothing is listed, listed the set once rows are shown, and lastCard
    // the set while the toggle shows the card read last.
    const QStringList empty{u"BitBtn12"_s, u"btnShowData"_s, u"btnShowAllRecords"_s, u"BitBtn1"_s};
    const QStringList listed{u"BitBtn12"_s, u"btnShowData"_s, u"btnShowAllRecords"_s,
                             u"BitBtn15"_s, u"BitBtn2"_s,     u"BitBtn1"_s};
    const QStringList lastCard{u"btnShowData"_s, u"BitBtn15"_s, u"BitBtn2"_s, u"BitBtn1"_s};
    // The steps run in order on one window, so each step's expectations hold only after the steps
    // before it.
    const struct
    {
        const char* step;
        std::function<void()> act;
        QStringList enabled;
        int rows;
        QString count; // empty, or the start of the count line
        // The toggle's caption alternates between ShowRecords and a single blank.
        QString toggleCaption;
    } steps[] = {
        {"shown", [] {}, empty, 0, {}, showRecords},
        {"the toggle before any read lists nothing but may print it",
         [this] { child<QPushButton>("btnShowData")->click(); },
         lastCard,
         0,
         {},
         u" "_s},
        {"the toggle pressed again",
         [this] { child<QPushButton>("btnShowData")->click(); },
         empty,
         0,
         {},
         showRecords},
        {"a card read", [this] { child<QPushButton>("BitBtn12")->click(); }, listed, 2,
         text(TextKey{"Menu", "m6"}) + u": 2"_s, showRecords},
        {"the toggle lists the card read last and empties the count",
         [this] { child<QPushButton>("btnShowData")->click(); },
         lastCard,
         2,
         {},
         u" "_s},
        {"the toggle pressed twice is empty again",
         [this] { child<QPushButton>("btnShowData")->click(); },
         empty,
         0,
         {},
         showRecords},
        {"the history queried at once lists the last month",
         [this] {
             // The hook must be set before the click, because the filter dialog opens modally
             // inside it.
             answerFilterWith("btnQuery");
             child<QPushButton>("btnShowAllRecords")->click();
         },
         listed, 3, u"Openings: 3"_s, showRecords},
        {"the history closed without a query",
         [this] {
             answerFilterWith("btnClose");
             child<QPushButton>("btnShowAllRecords")->click();
         },
         empty,
         0,
         {},
         showRecords},
    };
    // SCOPED_TRACE names the step in any failure below.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        step.act();
        EXPECT_EQ(enabledButtons(), step.enabled);
        EXPECT_EQ(child<QTableWidget>("DBGrid1")->rowCount(), step.rows);
        const QString count = child<QLabel>("m6")->text();
        // An empty expected count requires an empty label. Otherwise only the label's start is
        // compared.
        if (step.count.isEmpty())
            EXPECT_TRUE(count.isEmpty()) << count.toStdString();
        else
            EXPECT_TRUE(count.startsWith(step.count)) << count.toStdString();
        EXPECT_EQ(child<QPushButton>("btnShowData")->text(), step.toggleCaption);
    }
    // Only the two history steps opened the filter dialog.
    EXPECT_EQ(filtersOpened, 2);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();
}

TEST_F(OpeningsWindowTest, TheListedRowsArePrintedAndExported)
{
    composeTwoRecords();
    open();
    // The chosen path has no extension. The export adds .xlsx and the print preview .pdf, and
    // those are the files read back.
    QString chosen = installation.path(u"openings"_s);
    QStringList opened;
    // The chooser always answers with chosen, and the desktop hook records the paths instead of
    // opening them.
    FileChooser::setHook([&chosen](const QString&, const QString&) { return chosen; });
    Desktop::setHook([&opened](const QString& path) {
        opened.append(path);
        return true;
    });
    // Clears both hooks when the test ends, even after a failed ASSERT, so later tests get the
    // normal chooser and desktop.
    const auto unhook = qScopeGuard([] {
        FileChooser::setHook({});
        Desktop::setHook({});
    });

    // The card read last: every field of every row, its record number included.
    child<QPushButton>("BitBtn12")->click();
    // BitBtn2 exports the listed rows and opens the file.
    child<QPushButton>("BitBtn2")->click();
    const QString xlsx = installation.path(u"openings.xlsx"_s);
    ASSERT_EQ(opened, QStringList{xlsx}) << messages.texts().join(u'\n').toStdString();
    const QJsonObject book = ReportReaders::readXlsx(xlsx);
    EXPECT_EQ(book[u"sheets"_s].toArray().first().toString(), text(TextKey{"Title", "records"}));
    const QJsonArray rows = book[u"rows"_s].toArray();
    // A header row plus the two records.
    ASSERT_EQ(rows.size(), 3);
    const QString m2 = text(TextKey{"Menu", "m2"});
    EXPECT_EQ(rows[1].toArray().toVariantList(),
              (QVariantList{u"1"_s, u"Main"_s, u"0309"_s, m2, u"123456"_s, u"Ann Example"_s,
                            u"datetime:2024-05-10T10:30:00"_s}));
    EXPECT_EQ(rows[2].toArray().toVariantList(),
              (QVariantList{u"2"_s, u"Main"_s, u"0309"_s, m2, u"123456"_s, u"Ann Example"_s,
                            u"datetime:2024-05-10T09:00:00"_s}));

    // The history: the preview's PDF holds the title and the rows.
    answerFilterWith("btnQuery");
    child<QPushButton>("btnShowAllRecords")->click();
    bool previewed = false;
    // Answers the print preview by triggering its SavePdf action. previewed stays false if the
    // dialog or the action was not found.
    Modal::setHook([&](QDialog& dialog) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog);
        EXPECT_NE(preview, nullptr);
        QAction* save = preview ? preview->findChild<QAction*>(u"SavePdf"_s) : nullptr;
        EXPECT_NE(save, nullptr);
        if (save) {
            previewed = true;
            save->trigger();
        }
        return int(QDialog::Rejected);
    });
    child<QPushButton>("BitBtn15")->click();
    ASSERT_TRUE(previewed);
    const QString pdf = ReportReaders::pdfText(installation.path(u"openings.pdf"_s)).simplified();
    EXPECT_TRUE(pdf.contains(text(TextKey{"Title", "OpeningRecords"}))) << pdf.toStdString();
    // The history lists only the two records of card 123456, so the number appears exactly twice.
    EXPECT_EQ(pdf.count(u"123456"_s), 2) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(u"Ann Example"_s)) << pdf.toStdString();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();
}
} // namespace
