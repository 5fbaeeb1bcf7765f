/*
 * Runs the built program as a child process on a test installation and checks how the start ends:
 * a damaged configuration, a missing or unreadable language file, a missing or empty database
 * path, a second instance, and the exit codes of the command-line options. start() gives each
 * child the offscreen platform and the fixture's own temporary runtime directory, where the
 * single-instance lock file lives, so instances within one test share that lock. Messages answered
 * by the test build appear on standard error as "message: caption | type | text" lines, and
 * messageLines picks them out.
 */
#include "TestInstallation.h"
#include "core/settings/ConfigKeys.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
// Starts the program's test build (the shipped program's library, its messages written to standard
// error and answered OK) on an installation.
class StartupProcessTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(installation.ok()) << installation.error().toStdString(); }

    // The program defaults to the test build. Pointing XDG_RUNTIME_DIR at the fixture's temporary
    // directory keeps the lock file out of the real runtime directory.
    void start(QProcess& process, const char* program = FRONTDESK_TEST_EXE)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
        // Read by no program any more: the shipped one must not answer its questions on standard error.
        env.insert(u"FRONTDESK_MESSAGES"_s, u"stderr"_s);
        process.setProcessEnvironment(env);
        process.start(QString::fromLatin1(program), {u"--home"_s, installation.home()});
        ASSERT_TRUE(process.waitForStarted());
    }
    // Runs the program to its end and returns the message lines it wrote.
    QStringList runToEnd(int* exitCode = nullptr)
    {
        QProcess process;
        start(process);
        // Waits up to 20 seconds. On a timeout the exit code and standard error are still read, so
        // the message check fails too.
        EXPECT_TRUE(process.waitForFinished(20000)) << "the program did not end";
        if (exitCode)
            *exitCode = process.exitCode();
        return messageLines(process.readAllStandardError());
    }
    // Keeps only lines that begin with "message: " and drops any other output on standard error.
    static QStringList messageLines(const QByteArray& stderrText)
    {
        QStringList lines;
        for (const QString& line : QString::fromUtf8(stderrText).split(u'\n'))
            if (line.startsWith(u"message: "_s))
                lines.append(line);
        return lines;
    }
    void write(const QString& relative, const QByteArray& content)
    {
        QFile file(installation.path(relative));
        // WriteOnly truncates, so the new content replaces the file. The file is closed when it
        // goes out of scope.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    TestInstallation installation;
    QTemporaryDir runtime;
};
} // namespace

TEST_F(StartupProcessTest, DamagedConfigurationEndsTheStart)
{
    // DateFormat is never closed, so the configuration is not well-formed XML.
    write(u"config.xml"_s, "<Config><DateFormat>yyyy-mm-dd</Config>");
    int code = 0;
    EXPECT_EQ(runToEnd(&code), QStringList{u"message: hint | error | Load xml file error!"_s});
    EXPECT_NE(code, 0);
}

// The shipped program shows its message boxes whatever the environment says: nothing answers them on
// standard error, so the start stays at the box that the test build answers and ends with.
TEST_F(StartupProcessTest, TheShippedProgramNeverAnswersItsMessagesOnStandardError)
{
    write(u"config.xml"_s, "<Config><DateFormat>yyyy-mm-dd</Config>");
    QProcess shipped;
    // The same broken configuration, started with the shipped program, which should be left
    // waiting at its message box.
    start(shipped, FRONTDESK_EXE);
    // The test build has written its line and ended long before.
    EXPECT_FALSE(shipped.waitForFinished(3000)) << "the shipped program ended without anybody there";
    // The shipped program is killed after the expected timeout, so none of its start-up messages
    // reach standard error.
    shipped.kill();
    shipped.waitForFinished();
    EXPECT_TRUE(messageLines(shipped.readAllStandardError()).isEmpty());
}

TEST_F(StartupProcessTest, NoLanguageFileEndsTheStart)
{
    QDir(installation.path(u"Lang"_s)).removeRecursively();
    EXPECT_EQ(runToEnd(), QStringList{u"message: hint | error | Language file was not found!"_s});
}

TEST_F(StartupProcessTest, UnreadableLanguageFileEndsTheStart)
{
    installation.setConfig(ConfigKeys::DefaultLang, u"English"_s);
    // The default language points at a file whose content is not XML.
    write(u"Lang/English.xml"_s, "\x01\x02 not xml");
    EXPECT_EQ(runToEnd(), QStringList{u"message: hint | error | Load xml file error!"_s});
}

TEST_F(StartupProcessTest, AMissingDatabaseIsReportedNeverCreatedAndThePathReset)
{
    // The path lies in a folder that does not exist. The start warns once, does not create the
    // file, and writes the default path back into the configuration.
    const QString nowhere = installation.path(u"elsewhere/none.db"_s);
    installation.setConfig(ConfigKeys::DbasePth, nowhere);
    const QStringList lines = runToEnd();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(u"message: Hint | warning | "_s)) << lines[0].toStdString();
    EXPECT_FALSE(QFile::exists(nowhere));
    EXPECT_EQ(installation.config(ConfigKeys::DbasePth), u"db/dabase.db"_s);
}

TEST_F(StartupProcessTest, AnEmptyDatabasePathTakesTheDefaultAndWritesItBack)
{
    installation.setConfig(ConfigKeys::DbasePth, QString());
    QProcess first;
    start(first);
    // The program waits at the login dialog; by then the path has been written back.
    for (int i = 0; i < 100 && installation.config(ConfigKeys::DbasePth).isEmpty(); ++i)
        QThread::msleep(100);
    EXPECT_EQ(installation.config(ConfigKeys::DbasePth), u"db/dabase.db"_s);
    first.kill();
    first.waitForFinished();
}

TEST_F(StartupProcessTest, ASecondInstanceIsRefusedAndTheFirstGoesOn)
{
    QProcess first;
    start(first);
    // The first instance shows it is up by creating the lock file in the shared runtime directory.
    // Only after that is the second instance started.
    const QString lock = runtime.path() + u"/Tavrinel.lock"_s;
    for (int i = 0; i < 100 && !QFile::exists(lock); ++i)
        QThread::msleep(100);
    ASSERT_TRUE(QFile::exists(lock));

    int code = 0;
    EXPECT_EQ(
        runToEnd(&code),
        QStringList{
            u"message: Error | error | Please note that the software is already running. Do not open it again."_s});
    EXPECT_NE(code, 0);
    // The second instance ends with an error, while the first keeps running until it is killed.
    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished();
}

// Each case runs the shipped program without a private runtime directory. Exit code 0 means done,
// 1 means the folder already holds an installation, and 2 means wrong usage.
TEST(ProgramArgumentsTest, InitHomeAndWrongUsageEndWithTheirCodes)
{
    QTemporaryDir work;
    const QString fresh = work.path() + u"/hotel"_s;
    struct Case
    {
        const char* title;
        QStringList arguments;
        int exitCode;
    };
    // The cases run in order: "the same folder again" depends on the first case having created
    // `fresh`.
    const Case cases[] = {
        {"a new installation",
         {u"--init-home"_s, fresh, u"--demo"_s, u"--admin-password"_s, u"pw-12345"_s},
         0},
        {"the same folder again", {u"--init-home"_s, fresh}, 1},
        {"no folder", {u"--init-home"_s}, 2},
        {"an option for a folder", {u"--init-home"_s, u"--demo"_s}, 2},
        {"an unknown option", {u"--init-home"_s, work.path() + u"/b"_s, u"--colour"_s}, 2},
        {"a folder and --home", {u"--init-home"_s, work.path() + u"/c"_s, u"--home"_s, work.path()}, 2},
        {"--demo without --init-home", {u"--demo"_s}, 2},
        {"a stray word", {u"--home"_s, work.path(), u"now"_s}, 2},
        {"the usage text", {u"--help"_s}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        process.setProcessEnvironment(env);
        process.start(QString::fromLatin1(FRONTDESK_EXE), c.arguments);
        ASSERT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitCode(), c.exitCode) << process.readAllStandardError().toStdString();
    }
    // Only the first case makes an installation. The refused folders "b" and "c" must not exist
    // afterwards.
    EXPECT_TRUE(QFile::exists(fresh + u"/config.xml"_s));
    EXPECT_FALSE(QFile::exists(work.path() + u"/b"_s));
    EXPECT_FALSE(QFile::exists(work.path() + u"/c"_s));
}
