#include "core/db/Database.h"
#include "gui/FrontDeskApplication.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

// The last resort: an error that a handler failed to guard is logged, never carried through Qt's
// event dispatch, and the next event is handled as usual.
TEST(ApplicationTest, AnErrorEscapingAnUnguardedHandlerIsLoggedAndTheProgramGoesOn)
{
    ASSERT_NE(qobject_cast<FrontDeskApplication*>(QCoreApplication::instance()), nullptr);
    QPushButton button;
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, &button, [&clicks] {
        if (++clicks == 1)
            throw DatabaseError("database is locked");
    });
    button.show();
    // Clicks arrive as events, as the operator's do.
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
}
