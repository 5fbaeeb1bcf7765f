// Feeds any words as the command line of frontdesk-cli (words split at NUL bytes): the parser
// understands them or says why not, the same way every time, and never takes a value it was not
// given.

#include "FuzzSupport.h"
#include "cli/CliArguments.h"

#include <QStringList>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QList<QByteArray> words =
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)).split('\0');
    QStringList arguments;
    for (const QByteArray& word : words)
        arguments.append(QString::fromUtf8(word));

    QString error;
    const std::optional<CliArguments> parsed = parseCliArguments(arguments, &error);
    QString again;
    const std::optional<CliArguments> second = parseCliArguments(arguments, &again);
    if (parsed.has_value() != second.has_value() || error != again)
        fuzzFail("the same words parsed twice differ", error + u" / "_s + again);
    if (!parsed) {
        if (error.isEmpty())
            fuzzFail("wrong usage without a reason");
    } else {
        // Options come as "--name value" or as "--name=value".
        for (auto it = parsed->options.cbegin(); it != parsed->options.cend(); ++it) {
            const bool apart = arguments.contains(it.key()) && arguments.contains(it.value());
            if (!apart && !arguments.contains(it.key() + u'=' + it.value()))
                fuzzFail("an option or value that was not given", it.key() + u'=' + it.value());
        }
        if (!parsed->home.isEmpty() && !arguments.contains(parsed->home))
            fuzzFail("a home that was not given", parsed->home);
    }
    return 0;
}
