/*
 * Checks makeFirstInstallation, which asks for the first operator's password twice in password
 * dialogs and then builds the installation under home. The hook answers each dialog from the typed
 * queue in order and counts those it answers; a nullopt entry cancels that dialog, and an empty
 * queue rejects and fails the test. logsIn then opens a separate data module on the made
 * installation to check which password operator 1 logs in with. The outcomes seen are Made,
 * GivenUp and Failed, with messages recorded in the fixture's own sink.
 */
#include "app/FirstStart.h"
#include "FixedClock.h"
#include "RecordingMessages.h"
#include "core/Random.h"
#include "core/db/TDm.h"
#include "core/ops/operators/Login.h"
#include "core/settings/Installation.h"
#include "gui/Modal.h"

#include <QDir>
#include <QInputDialog>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
// The operator at the first start: each entry is typed into the next password dialog, or (nullopt)
// the dialog is cancelled.
class FirstStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every modal dialog must be a QInputDialog echoing as a password; a dialog beyond the
        // answers given is rejected so the code under test can stop instead of waiting.
        Modal::setHook([this](QDialog& dialog) {
            auto* input = qobject_cast<QInputDialog*>(&dialog);
            EXPECT_NE(input, nullptr);
            EXPECT_EQ(input->textEchoMode(), QLineEdit::Password);
            EXPECT_FALSE(typed.empty()) << "one dialog more than the operator answered";
            if (!input || typed.empty())
                return int(QDialog::Rejected);
            // Entries are consumed front first, and dialogs counts cancelled answers as well as
            // typed ones.
            const std::optional<QString> next = typed.front();
            typed.erase(typed.begin());
            ++dialogs;
            if (!next)
                return int(QDialog::Rejected);
            input->setTextValue(*next);
            return int(QDialog::Accepted);
        });
    }
    void TearDown() override { Modal::setHook({}); }

    // Uses its own clock, seed 1 and message sink, so nothing it reports mixes with the messages
    // the tests check.
    bool logsIn(const QString& password)
    {
        FixedClock clock;
        SeededRandom random(1);
        RecordingMessages dmMessages;
        TDm dm(Installation(home), dmMessages, clock, random);
        return dm.DataModuleCreate() && loginOperator(dm, u"1"_s, password);
    }

    QTemporaryDir data;
    // A folder not yet made, so the tests can see whether makeFirstInstallation creates it.
    const QString home = data.path() + u"/frontdesk"_s;
    std::vector<std::optional<QString>> typed;
    int dialogs = 0;
    RecordingMessages messages;
};
} // namespace

TEST_F(FirstStartTest, ThePasswordTypedTwiceMakesTheInstallationAndLogsOperatorOneIn)
{
    // The password and its repetition, equal and at least eight characters long.
    typed = {u"front-desk-1"_s, u"front-desk-1"_s};
    EXPECT_EQ(makeFirstInstallation(home, messages), FirstStart::Made);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();
    EXPECT_TRUE(QFileInfo::exists(Installation(home).configFile()));
    EXPECT_TRUE(logsIn(u"front-desk-1"_s));
    EXPECT_FALSE(logsIn(u"front-desk-2"_s));
}

TEST_F(FirstStartTest, AShortOrMistypedPasswordIsAskedAgainUntilItIsRight)
{
    // Pairs in turn: "short" twice gives the length message, front-desk-1 then front-desk-2 gives
    // the differ message, then front-desk-2 twice is made; six dialogs in all, so the repetition
    // is asked even when the first entry is too short.
    typed = {u"short"_s,        u"short"_s,        u"front-desk-1"_s,
             u"front-desk-2"_s, u"front-desk-2"_s, u"front-desk-2"_s};
    EXPECT_EQ(makeFirstInstallation(home, messages), FirstStart::Made);
    EXPECT_EQ(dialogs, 6);
    EXPECT_EQ(messages.texts(),
              (QStringList{u"The password needs at least 8 characters."_s, u"The two passwords differ."_s}));
    EXPECT_TRUE(logsIn(u"front-desk-2"_s));
}

TEST_F(FirstStartTest, GivingUpAtEitherDialogMakesNothing)
{
    // Cancelling at the first dialog, or at the repetition after a good password.
    for (const auto& answers : {std::vector<std::optional<QString>>{std::nullopt},
                                std::vector<std::optional<QString>>{u"front-desk-1"_s, std::nullopt}}) {
        typed = answers;
        EXPECT_EQ(makeFirstInstallation(home, messages), FirstStart::GivenUp);
        // Neither way leaves the home folder behind.
        EXPECT_FALSE(QFileInfo::exists(home));
        EXPECT_TRUE(messages.texts().isEmpty());
    }
}

TEST_F(FirstStartTest, AFolderThatCannotBeMadeIsReportedAsAFailure)
{
    // A plain file named file stands where a folder must be made, so creating file/frontdesk fails
    // and one error message is shown.
    QFile blocker(data.path() + u"/file"_s);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    typed = {u"front-desk-1"_s, u"front-desk-1"_s};
    EXPECT_EQ(makeFirstInstallation(data.path() + u"/file/frontdesk"_s, messages), FirstStart::Failed);
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_EQ(messages.entries().front().icon, MessageIcon::Error);
}
