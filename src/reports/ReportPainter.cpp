#include "ReportPainter.h"

#include "core/settings/DatePattern.h"

#include <QFile>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
struct Capacity
{
    qsizetype firstPage;
    qsizetype otherPages;
};

// How many data lines fit, from band heights in millimetres and the printable height. A page always
// takes at least one line, so that a layout taller than its page still ends.
Capacity capacity(const ReportLayout& layout, double printableMm)
{
    const double line = layout.masterData.height;
    const double other = printableMm - layout.pageHeader.height - layout.pageFooter.height;
    const double first = other - layout.title.height;
    const auto fit = [line](double room) {
        return std::max<qsizetype>(1, qsizetype(std::floor(room / line)));
    };
    return Capacity{fit(first), fit(other)};
}

int pageCount(const Capacity& fit, qsizetype rows)
{
    if (rows <= fit.firstPage)
        return 1;
    return 1 + int((rows - fit.firstPage + fit.otherPages - 1) / fit.otherPages);
}

class BandPainter
{
public:
    BandPainter(QPainter& painter, const QPaintDevice& device)
        : m_painter(painter), m_dotsPerMm(device.logicalDpiX() / 25.4), m_width(device.width())
    {}

    double dots(double mm) const { return mm * m_dotsPerMm; }

    // Paints a band whose top is at `top` (device dots); `textOf` gives each object's text.
    template <typename TextOf> double paint(const ReportBand& band, double top, TextOf textOf)
    {
        const double height = dots(band.height);
        for (qsizetype i = 0; i < band.texts.size(); ++i) {
            const ReportText& object = band.texts[i];
            const QString text = textOf(i, object);
            if (text.isEmpty())
                continue;
            useFont(object);
            m_painter.drawText(QRectF(dots(object.left), top, dots(object.width), height),
                               int(object.alignment) | Qt::TextSingleLine, text);
        }
        if (band.rule) {
            const double y = top + height - dots(0.3);
            m_painter.drawLine(QPointF(0, y), QPointF(m_width, y));
        }
        return top + height;
    }

private:
    void useFont(const ReportText& object)
    {
        if (m_family == object.family && m_pointSize == object.pointSize && m_bold == object.bold)
            return;
        QFont font(object.family);
        font.setPointSizeF(object.pointSize);
        font.setBold(object.bold);
        m_painter.setFont(font);
        m_family = object.family;
        m_pointSize = object.pointSize;
        m_bold = object.bold;
    }

    QPainter& m_painter;
    double m_dotsPerMm;
    int m_width;
    QString m_family;
    double m_pointSize = 0;
    bool m_bold = false;
};

// The pattern is read once for the report, not once per time printed.
QString cellText(const QVariant& value, const DatePattern::Stamper& stamp)
{
    if (value.typeId() == QMetaType::QDateTime)
        return stamp(value.toDateTime());
    return value.toString();
}
} // namespace

int reportPageCount(const ReportLayout& layout, const QPageLayout& page, qsizetype rows)
{
    return pageCount(capacity(layout, page.paintRect(QPageLayout::Millimeter).height()), rows);
}

void paintReport(QPagedPaintDevice& device, const ReportLayout& layout, const ReportTable& table,
                 const QString& datePattern)
{
    QPainter painter(&device);
    BandPainter bands(painter, device);
    const double pageHeightMm = device.height() / bands.dots(1);
    const Capacity fit = capacity(layout, pageHeightMm);
    const int pages = pageCount(fit, table.rows.size());

    // The data line's field positions in the table, looked up once.
    QList<qsizetype> columns;
    for (const ReportText& object : layout.masterData.texts)
        columns.append(object.field.isEmpty() ? -1 : table.fields.indexOf(object.field));
    const DatePattern::Stamper stamp(datePattern);
    const auto fixed = [](qsizetype, const ReportText& object) {
        return object.text;
    };

    qsizetype row = 0;
    for (int page = 1; page <= pages; ++page) {
        if (page > 1)
            device.newPage();
        double top = 0;
        if (page == 1)
            top = bands.paint(layout.title, top, fixed);
        top = bands.paint(layout.pageHeader, top, fixed);
        const qsizetype end = std::min(table.rows.size(), row + (page == 1 ? fit.firstPage : fit.otherPages));
        for (; row < end; ++row) {
            const QVariantList& values = table.rows[row];
            top = bands.paint(layout.masterData, top, [&](qsizetype i, const ReportText& object) {
                const qsizetype column = columns[i];
                if (column < 0)
                    return object.text;
                return column < values.size() ? cellText(values[column], stamp) : QString();
            });
        }
        const QString pageText = QString::number(page);
        const QString totalText = QString::number(pages);
        bands.paint(layout.pageFooter, device.height() - bands.dots(layout.pageFooter.height),
                    [&](qsizetype, const ReportText& object) {
                        QString text = object.text;
                        text.replace(u"[PAGE#]"_s, pageText);
                        text.replace(u"[TOTALPAGES#]"_s, totalText);
                        return text;
                    });
    }
}

bool writeReportPdf(const QString& path, const ReportLayout& layout, const ReportTable& table,
                    const QString& datePattern, const QString& documentTitle, QString* error)
{
    QFile file(path);
    // Reports list guests by name: readable by the desk's own user only, also when an older file of
    // the name was readable by others (its contents are gone before the first page is written).
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly) ||
        !file.setPermissions(ownerOnly)) {
        *error = file.errorString();
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setTitle(documentTitle);
        writer.setCreator(u"Front desk"_s);
        // 600 dots per inch place a text to a twentieth of a millimetre, and keep the file small.
        writer.setResolution(600);
        writer.setPageLayout(layout.pageLayout());
        paintReport(writer, layout, table, datePattern);
    }
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        file.close();
        file.remove();
        return false;
    }
    file.close();
    return true;
}
