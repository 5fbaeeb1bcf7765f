#pragma once

// What the both-ways tests share: a window driven as an operator would, a desk started as the program
// starts it, and the two installations whose cards and rows they compare.
#include "CliFixture.h"
#include "FindWidget.h"
#include "FixedClock.h"
#include "HexText.h"
#include "RecordingMessages.h"
#include "core/Random.h"
#include "core/card/CardTransactions.h"
#include "core/db/TDm.h"
#include "core/encoder/VirtualCardStore.h"
#include "core/ops/desk/CardLayer.h"
#include "core/ops/operators/Login.h"
#include "gui/Modal.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QTableView>
#include <QTest>

// A window, its controls found by their documented names.
template <typename W> class WindowDriver
{
public:
    explicit WindowDriver(W& window) : m_window(window) {}

    template <typename T> T* control(const char* name) { return findWidget<T>(m_window, name); }
    void click(const char* button) { control<QAbstractButton>(button)->click(); }
    void tick(const char* box) { control<QCheckBox>(box)->setChecked(true); }
    void choose(const char* list, const QString& text)
    {
        auto* box = control<QComboBox>(list);
        const int index = box->findText(text);
        EXPECT_GE(index, 0) << list << " " << text.toStdString();
        box->setCurrentIndex(index);
    }
    W& window() { return m_window; }

private:
    W& m_window;
};

// The blacklist window that `openIt` brings up picks the first card it lists, as a double-click on
// its row does.
template <typename Open> void pickTheFirstListedCard(Open openIt)
{
    Modal::setHook([](QDialog& dialog) {
        dialog.show();
        auto* grid = dialog.findChild<QTableView*>(QStringLiteral("DBGrid1"));
        if (grid == nullptr || grid->model()->rowCount() == 0) {
            ADD_FAILURE() << "no card listed";
            return int(QDialog::Rejected);
        }
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {},
                           grid->visualRect(grid->model()->index(0, 0)).center());
        return dialog.result();
    });
    openIt();
}

// The window's half: a desk on the desk installation at `now`, with both sources seeded with 7 as the
// command line's are, started by start() as the program starts: data module, login, the hotel code,
// the card layer the installation describes.
struct StartedDesk
{
    StartedDesk(const QString& home, const QDateTime& now)
        : clock(now), dm(Installation(home), messages, clock, random)
    {
        dm.useSecretRandom(secrets);
    }

    // Fails the test when the desk does not start.
    void start(const QString& operatorId, const QString& password)
    {
        ASSERT_TRUE(dm.DataModuleCreate());
        ASSERT_TRUE(loginOperator(dm, operatorId, password));
        prepareHotelCode(dm);
        layer = openCardLayer(dm);
    }
    CardTransactions& cards() { return *layer.cards; }

    FixedClock clock;
    SeededRandom random{7};
    SeededRandom secrets{7};
    RecordingMessages messages;
    TDm dm;
    CardLayer layer;
};

// Two demo installations made alike: the command line's (CliFixtureBase) and the desk's, whose window
// writes the same card at the same time; then the cards must be equal byte for byte.
class BothWaysFixture : public CliFixtureBase
{
protected:
    void SetUp() override
    {
        CliFixtureBase::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(desk.ok()) << desk.error().toStdString();
    }
    void TearDown() override { Modal::setHook({}); }

    // frontdesk-cli writes the card at `now`; anything but exit code 0 fails the test.
    void
    throughTheCommandLine(const QStringList& arguments, const QDateTime& now,
                          const QString& operatorId = QStringLiteral("1"),
                          const QString& password = QString::fromLatin1(TestInstallation::kAdminPassword))
    {
        // The desk writes over a key in force on the card its operator lays; the command line, asked to.
        QStringList asked = arguments;
        if (asked.contains(QStringLiteral("guest-card")) || asked.contains(QStringLiteral("staff-card")))
            asked.append(QStringLiteral("--overwrite"));
        const CliRun run = cli(asked, operatorId, password, now.toString(Qt::ISODate));
        ASSERT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
    }
    void expectSameCard(const QString& serial)
    {
        EXPECT_EQ(hexText(deskStore.raw(serial)), hexText(store.raw(serial)));
    }
    // The card written last, which a replacement in the next step names.
    static QString newestCard(Database& db)
    {
        return db.scalar(QStringLiteral("SELECT CardNO FROM IssCardRec ORDER BY IssueCardTime DESC"))
            .toString();
    }

    TestInstallation desk{true};
    VirtualCardStore deskStore{desk.path(QStringLiteral("cards"))};
};
