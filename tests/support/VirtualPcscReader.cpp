/*
 * Claims one of the listed PC/SC test readers through its slot lock file, runs virtual-pcsc-card
 * on that reader's port with the given store, and checks that the reader starts with no card.
 * waitForCard polls the reader through PcscEncoder; stopCard and freezeCard end or pause the card
 * process, and the destructor stops it.
 */
#include "VirtualPcscReader.h"

#include "core/encoder/PcscEncoder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <sys/prctl.h>

#include <csignal>

using namespace Qt::StringLiterals;

std::unique_ptr<VirtualPcscReader> VirtualPcscReader::start(const QString& storeFolder, QString* whyNot,
                                                            bool* environmentMissing)
{
    const QString folder = qEnvironmentVariable("FRONTDESK_TEST_PCSC");
    *environmentMissing = folder.isEmpty();
    if (folder.isEmpty()) {
        *whyNot = u"FRONTDESK_TEST_PCSC names no PC/SC test readers (scripts/test sets them up)"_s;
        return nullptr;
    }
    QFile list(QDir(folder).filePath(u"readers"_s));
    if (!list.open(QIODevice::ReadOnly)) {
        *whyNot = u"No reader list in "_s + folder;
        return nullptr;
    }
    QList<std::pair<QString, QString>> readers;
    for (const QByteArray& line : list.readAll().split('\n')) {
        const qsizetype space = line.indexOf(' ');
        // Lines with no space, or with a space first, name no reader; "3 vpcd reader" gives port 3
        // and the name vpcd reader.
        if (space > 0)
            readers.append(
                {QString::fromUtf8(line.left(space)), QString::fromUtf8(line.mid(space + 1)).trimmed()});
    }
    if (readers.isEmpty()) {
        *whyNot = u"The reader list in "_s + folder + u" is empty"_s;
        return nullptr;
    }

    // Tests run side by side: each takes a reader of its own.
    std::unique_ptr<VirtualPcscReader> reader(new VirtualPcscReader);
    const QDeadlineTimer deadline(120000);
    while (!reader->m_slot) {
        for (const auto& [port, name] : readers) {
            auto slot = std::make_unique<QLockFile>(QDir(folder).filePath(u"slot-"_s + port + u".lock"_s));
            // tryLock(0) does not wait: a reader held by another test is passed over, and the
            // whole list is tried again every 50 ms until two minutes have passed.
            if (slot->tryLock(0)) {
                reader->m_slot = std::move(slot);
                reader->m_reader = name;
                reader->m_card.setProgram(QStringLiteral(VIRTUAL_PCSC_CARD));
                reader->m_card.setArguments({u"--store"_s, storeFolder, u"--port"_s, port});
                break;
            }
        }
        if (!reader->m_slot) {
            if (deadline.hasExpired()) {
                *whyNot = u"Every PC/SC test reader stays taken"_s;
                return nullptr;
            }
            QThread::msleep(50);
        }
    }
    reader->m_card.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test that dies takes its card away with it, instead of leaving it on the shared reader.
    reader->m_card.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    reader->m_card.start();
    if (!reader->m_card.waitForStarted(10000)) {
        *whyNot = u"virtual-pcsc-card does not start: "_s + reader->m_card.errorString();
        return nullptr;
    }
    // A card left by a test before must be gone before this one starts.
    if (!reader->waitForCard({})) {
        *whyNot = u"The reader "_s + reader->m_reader + u" keeps showing a card"_s;
        return nullptr;
    }
    return reader;
}

VirtualPcscReader::~VirtualPcscReader()
{
    stopCard();
}

void VirtualPcscReader::stopCard()
{
    if (m_card.state() == QProcess::NotRunning)
        return;
    // A stopped process does not act on SIGTERM, so it is resumed first; if it has not ended after
    // five seconds it is killed.
    freezeCard(false);
    m_card.terminate();
    if (!m_card.waitForFinished(5000)) {
        m_card.kill();
        m_card.waitForFinished(5000);
    }
}

void VirtualPcscReader::freezeCard(bool frozen)
{
    // Only a running process is signalled; SIGSTOP pauses it without closing its connection, and
    // SIGCONT resumes it.
    if (m_card.state() == QProcess::Running)
        ::kill(static_cast<pid_t>(m_card.processId()), frozen ? SIGSTOP : SIGCONT);
}

bool VirtualPcscReader::waitForCard(const QString& serial, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    PcscEncoder encoder(m_reader);
    do {
        // Each try opens a fresh connection and closes it again, so each check sees the reader's
        // current state.
        const int handle = encoder.init(100, 115200);
        if (handle > 0) {
            std::uint16_t tag = 0;
            std::uint32_t first = 0;
            std::uint32_t second = 0;
            QString seen;
            // Only the reader's state while no card is wanted: a command to a card that has gone
            // would only make the virtual card leave once more.
            const bool present = encoder.request(handle, 0, &tag) == PcscEncoder::Ok;
            // With an empty serial any card sets seen to "present", which never equals the empty
            // string, so only a missing card ends the wait.
            if (present && serial.isEmpty()) {
                seen = u"present"_s;
            } else if (present && encoder.card(handle, 0, &first) == PcscEncoder::Ok) {
                seen = QString::asprintf("%08X", first);
                // For tag type 0x0044 the second serial is appended without its first two hex
                // digits, so 11223344 and AABBCCDD give 11223344BBCCDD.
                if (tag == 0x0044 && encoder.anticoll2(handle, 0, &second) == PcscEncoder::Ok)
                    seen += QString::asprintf("%08X", second).mid(2);
            }
            encoder.exit(handle);
            if (seen == serial)
                return true;
        }
        QThread::msleep(20);
    } while (!deadline.hasExpired());
    return false;
}
