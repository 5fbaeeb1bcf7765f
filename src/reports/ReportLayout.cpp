/*
 * Turns a report template's XML into a ReportLayout and finds its named text objects.
 * parseReportLayout reads the page element, then the title, page header, data line and page footer
 * bands through a Reader. The Reader keeps only the first error it meets, with that element's
 * line, and lets the remaining reads go on; any recorded error makes the whole parse fail. An
 * absent page element or band keeps the defaults of ReportLayout and ReportBand, but the data line
 * must exist with a height above zero.
 */
#include "ReportLayout.h"

#include <QDomDocument>

using namespace Qt::StringLiterals;

namespace {
// A millimetre or point value of an attribute; `fallback` when it is absent; nullopt when it is not a
// number from 0 to 2000.
std::optional<double> sizeOf(const QDomElement& element, const QString& attribute, double fallback)
{
    // For example size="12.5" gives 12.5 and size=" 12 " gives 12 after trimming, while "-1",
    // "2500" or "abc" give nullopt.
    if (!element.hasAttribute(attribute))
        return fallback;
    bool ok = false;
    const double value = element.attribute(attribute).trimmed().toDouble(&ok);
    if (!ok || value < 0 || value > 2000)
        return std::nullopt;
    return value;
}

struct Reader
{
    // Empty while every read has passed; only the first failure's text is kept, so later failures
    // that follow from it do not hide it.
    QString error;

    // Always returns false, so a caller can end a read with `return fail(...)`.
    bool fail(const QDomElement& element, const QString& what)
    {
        if (error.isEmpty())
            error = u"line %1: %2"_s.arg(element.lineNumber()).arg(what);
        return false;
    }

    double size(const QDomElement& element, const QString& attribute, double fallback)
    {
        const std::optional<double> value = sizeOf(element, attribute, fallback);
        if (!value) {
            fail(element, u"%1=\"%2\" is not a size"_s.arg(attribute, element.attribute(attribute)));
            // The fallback lets the caller carry on reading, while the recorded error still fails
            // the parse.
            return fallback;
        }
        return *value;
    }

    // Absent attributes keep the defaults given here or in ReportText, such as the Arial family.
    // Returns false when this element or any earlier one has failed.
    bool text(const QDomElement& element, ReportText& text)
    {
        text.name = element.attribute(u"name"_s).trimmed();
        text.field = element.attribute(u"field"_s).trimmed();
        text.text = element.text();
        text.left = size(element, u"left"_s, 0);
        text.width = size(element, u"width"_s, 0);
        text.pointSize = size(element, u"size"_s, 9);
        // A size of 0 passes sizeOf's 0 to 2000 range and is refused only here.
        if (text.pointSize < 1)
            return fail(element, u"the font size must be at least 1"_s);
        if (element.hasAttribute(u"font"_s))
            text.family = element.attribute(u"font"_s).trimmed();
        // Compared after lowercasing, so "TRUE" is accepted; any value other than true or false
        // fails.
        const QString bold = element.attribute(u"bold"_s, u"false"_s).trimmed().toLower();
        if (bold != u"true"_s && bold != u"false"_s)
            return fail(element, u"bold must be true or false"_s);
        text.bold = bold == u"true"_s;

        const QString align = element.attribute(u"align"_s, u"left"_s).trimmed().toLower();
        const QString valign = element.attribute(u"valign"_s, u"center"_s).trimmed().toLower();
        Qt::Alignment horizontal;
        if (align == u"left"_s)
            horizontal = Qt::AlignLeft;
        else if (align == u"center"_s)
            horizontal = Qt::AlignHCenter;
        else if (align == u"right"_s)
            horizontal = Qt::AlignRight;
        else
            return fail(element, u"align must be left, center or right"_s);
        Qt::Alignment vertical;
        if (valign == u"top"_s)
            vertical = Qt::AlignTop;
        else if (valign == u"center"_s)
            vertical = Qt::AlignVCenter;
        else if (valign == u"bottom"_s)
            vertical = Qt::AlignBottom;
        else
            return fail(element, u"valign must be top, center or bottom"_s);
        text.alignment = horizontal | vertical;
        // A bad left, width or size has only been recorded by size(); this is where it stops the
        // text.
        return error.isEmpty();
    }

    // A missing band element leaves the band empty with height 0 and is not an error; `data` is
    // true only for the data line, the one band allowed to bind fields.
    bool band(const QDomElement& element, ReportBand& band, bool data)
    {
        if (element.isNull())
            return true;
        band.height = size(element, u"height"_s, 0);
        const QString rule = element.attribute(u"rule"_s, u"false"_s).trimmed().toLower();
        if (rule != u"true"_s && rule != u"false"_s)
            return fail(element, u"rule must be true or false"_s);
        band.rule = rule == u"true"_s;
        for (QDomElement child = element.firstChildElement(); !child.isNull();
             child = child.nextSiblingElement()) {
            // Any child element other than <text> fails the band; non-element children are passed
            // over by firstChildElement and nextSiblingElement.
            if (child.tagName() != u"text"_s)
                return fail(child, u"<%1> is not a text object"_s.arg(child.tagName()));
            ReportText text;
            if (!this->text(child, text))
                return false;
            if (!data && !text.field.isEmpty())
                return fail(child, u"only the data line binds fields"_s);
            band.texts.append(text);
        }
        return error.isEmpty();
    }
};
} // namespace

// Searches in title, page header, data line, footer order and returns the first match; the pointer
// refers to the layout's own entry, so setting its text changes the layout.
ReportText* ReportLayout::object(const QString& name)
{
    for (ReportBand* band : {&title, &pageHeader, &masterData, &pageFooter})
        for (ReportText& text : band->texts)
            if (text.name.compare(name, Qt::CaseInsensitive) == 0)
                return &text;
    return nullptr;
}

QPageLayout ReportLayout::pageLayout() const
{
    return QPageLayout(pageSize, orientation, margins, QPageLayout::Millimeter);
}

std::optional<ReportLayout> parseReportLayout(const QByteArray& xml, QString* error)
{
    QDomDocument document;
    QString message;
    int line = 0;
    // Malformed XML reports the parser's own line and message, without going through the Reader.
    if (!document.setContent(xml, &message, &line)) {
        *error = u"line %1: %2"_s.arg(line).arg(message);
        return std::nullopt;
    }
    const QDomElement root = document.documentElement();
    Reader reader;
    ReportLayout layout;
    if (root.tagName() != u"report"_s) {
        reader.fail(root, u"the root element must be <report>"_s);
    } else {
        const QDomElement page = root.firstChildElement(u"page"_s);
        // Without <page> the layout keeps A4 portrait with 10 mm margins.
        if (!page.isNull()) {
            const QString size = page.attribute(u"size"_s, u"A4"_s).trimmed();
            const QString orientation = page.attribute(u"orientation"_s, u"portrait"_s).trimmed().toLower();
            static const QList<std::pair<QString, QPageSize::PageSizeId>> sizes{
                {u"A3"_s, QPageSize::A3}, {u"A4"_s, QPageSize::A4},         {u"A5"_s, QPageSize::A5},
                {u"B5"_s, QPageSize::B5}, {u"Letter"_s, QPageSize::Letter}, {u"Legal"_s, QPageSize::Legal}};
            bool known = false;
            // Names match without regard to case, so "a4" and "letter" are accepted.
            for (const auto& [name, id] : sizes)
                if (name.compare(size, Qt::CaseInsensitive) == 0) {
                    layout.pageSize = QPageSize(id);
                    known = true;
                }
            if (!known)
                reader.fail(page, u"unknown page size %1"_s.arg(size));
            // An orientation other than the two values records an error, but the margins are still
            // read.
            if (orientation == u"landscape"_s)
                layout.orientation = QPageLayout::Landscape;
            else if (orientation != u"portrait"_s)
                reader.fail(page, u"orientation must be portrait or landscape"_s);
            layout.margins = QMarginsF(reader.size(page, u"left"_s, 10), reader.size(page, u"top"_s, 10),
                                       reader.size(page, u"right"_s, 10), reader.size(page, u"bottom"_s, 10));
        }
        const QDomElement data = root.firstChildElement(u"masterdata"_s);
        // With no <masterdata> the null element gives an empty dataset name, and its height of 0
        // fails the check below.
        layout.dataset = data.attribute(u"dataset"_s).trimmed();
        // The && stops at the first band that fails, so the bands after it are not read.
        const bool bands = reader.band(root.firstChildElement(u"title"_s), layout.title, false) &&
                           reader.band(root.firstChildElement(u"pageheader"_s), layout.pageHeader, false) &&
                           reader.band(data, layout.masterData, true) &&
                           reader.band(root.firstChildElement(u"pagefooter"_s), layout.pageFooter, false);
        // A missing <masterdata> is reported at the root element's line.
        if (bands && layout.masterData.height <= 0)
            reader.fail(data.isNull() ? root : data, u"the data line <masterdata> needs a height"_s);
    }
    // `error` must point to a string; it is written only on failure.
    if (!reader.error.isEmpty()) {
        *error = reader.error;
        return std::nullopt;
    }
    return layout;
}
