#include "core/settings/Installation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
// The program's folder decides where an installation lives when none is given: beside a program run
// where it was built, in the user's data folder for an installed one, which never writes beside itself.
TEST(InstallationFolderTest, DefaultFolderFollowsWhereTheProgramRuns)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString data = root.filePath(u"data"_s);
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));

    struct Case
    {
        const char* what;
        QString bin;
        QString shareEntry; // made as a folder when installed, else as a file standing in its way
        bool installed;
    };
    const Case cases[] = {
        {"build tree", root.filePath(u"build/src/app"_s), QString(), false},
        {"installed", root.filePath(u"usr/bin"_s), root.filePath(u"usr/share/frontdesk"_s), true},
        {"share/frontdesk is a file", root.filePath(u"opt/bin"_s), root.filePath(u"opt/share/frontdesk"_s),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QDir().mkpath(c.bin));
        if (!c.shareEntry.isEmpty()) {
            if (c.installed) {
                ASSERT_TRUE(QDir().mkpath(c.shareEntry));
            } else {
                ASSERT_TRUE(QDir().mkpath(QFileInfo(c.shareEntry).path()));
                QFile file(c.shareEntry);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            }
        }
        EXPECT_EQ(Installation::defaultFolder(c.bin), c.installed ? data + u"/frontdesk"_s : c.bin);
        EXPECT_EQ(Installation::sharedFilesFolder(c.bin), c.installed ? c.shareEntry : QString());
    }

    if (savedData.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", savedData);
}
} // namespace
