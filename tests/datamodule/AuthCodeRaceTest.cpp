#include "DataModuleFixture.h"

#include <functional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {
// Lets another desk act at the first draw, that is between this desk's check that the code is unset
// and its write; then draws `value` every time.
class InterruptedRandom final : public Random
{
public:
    InterruptedRandom(std::function<void()> meanwhile, int value)
        : m_meanwhile(std::move(meanwhile)), m_value(value)
    {}
    int bounded(int, int) override
    {
        if (m_meanwhile)
            std::exchange(m_meanwhile, {})();
        return m_value;
    }

private:
    std::function<void()> m_meanwhile;
    int m_value;
};

class AuthCodeRaceTest : public DataModuleFixture
{
};
} // namespace

TEST_P(AuthCodeRaceTest, TwoDesksGeneratingTheCodeAtOnceKeepTheFirstWrittenCode)
{
    RecordingMessages otherMessages;
    ScriptedRandom otherRandom;
    TDm other(Installation(installation.home()), otherMessages, clock, otherRandom);
    ASSERT_TRUE(other.DataModuleCreate()) << otherMessages.texts().join(u'\n').toStdString();
    other.useSecretRandom(otherRandom);
    otherRandom.script({98, 10, 9});

    // This desk has seen "ffffff" when the other desk writes its code; cards with the other code may
    // be in guests' hands already, so this desk's write must not replace it.
    InterruptedRandom interrupted([&other] { other.SetAuthCard_Code(); }, 7);
    dm->useSecretRandom(interrupted);
    dm->SetAuthCard_Code();

    EXPECT_EQ(dm->GetAuthCard_Code(), u"981019"_s);
    EXPECT_EQ(other.GetAuthCard_Code(), u"981019"_s);
    EXPECT_EQ(db().scalar(u"SELECT count(*) FROM syspar"_s).toInt(), 1);
}

FRONTDESK_ON_BOTH_BACKENDS(AuthCodeRaceTest);
