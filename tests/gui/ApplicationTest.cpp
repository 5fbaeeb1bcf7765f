#include "RecordingMessages.h"
#include "core/db/Database.h"
#include "gui/FrontDeskApplication.h"

#include <QEvent>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// An error that escapes an event handler is reported and ends only that action: the next event is
// handled as usual.
TEST(ApplicationTest, AnErrorEscapingAHandlerIsReportedAndTheProgramGoesOn)
{
    auto* app = qobject_cast<FrontDeskApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    RecordingMessages messages;
    app->setMessages(&messages);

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
    app->setMessages(nullptr);

    EXPECT_EQ(clicks, 2);
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_EQ(messages.entries()[0].caption, u"Error"_s);
    EXPECT_EQ(messages.entries()[0].icon, MessageIcon::Error);
    EXPECT_EQ(messages.entries()[0].text, u"database is locked"_s);
}
