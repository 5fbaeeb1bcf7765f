#pragma once

#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>

#include <optional>

// One text object of a band: a fixed text (named, so that the program can give it its text) or, on
// the data line, a field of the data set. Positions and sizes in millimetres from the band's left.
struct ReportText
{
    QString name;
    QString text;
    QString field;
    double left = 0;
    double width = 0;
    QString family = QStringLiteral("Arial");
    double pointSize = 9;
    bool bold = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

struct ReportBand
{
    double height = 0; // millimetres
    bool rule = false; // a line under the band
    QList<ReportText> texts;
};

// A report template: the page, the title (first page only), the page header (every page), the data
// line (one per row of the data set) and the page footer, whose texts may hold [PAGE#] and
// [TOTALPAGES#].
//
// The file is XML of our own:
//   <report>
//     <page size="A4" orientation="portrait" left="10" top="10" right="10" bottom="10"/>
//     <title height="12"><text name="MTitle" width="190" size="14" bold="true"
//     align="center">..</text></title> <pageheader height="8" rule="true"><text name="MBuilding" left="0"
//     width="30" bold="true"
//         valign="bottom">Building</text> ...</pageheader>
//     <masterdata dataset="frxDBDataset1" height="5"><text field="BuildingName" left="0" width="30"/> ...
//     </masterdata>
//     <pagefooter height="8"><text width="190" align="center">[PAGE#] of [TOTALPAGES#]</text></pagefooter>
//   </report>
// Sizes are millimetres, font sizes points; `font` names the family (default Arial), `align` is
// left, center or right, `valign` top, center or bottom.
struct ReportLayout
{
    QPageSize pageSize{QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{10, 10, 10, 10};
    ReportBand title;
    ReportBand pageHeader;
    QString dataset;
    ReportBand masterData;
    ReportBand pageFooter;

    // The text object of that name in any band, found without regard to case; nullptr when none.
    ReportText* object(const QString& name);
    QPageLayout pageLayout() const;
};

// Reads a template; nullopt and the reason (with the line) when it is not one.
std::optional<ReportLayout> parseReportLayout(const QByteArray& xml, QString* error);
