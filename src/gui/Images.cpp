/*
 * Draws the program's small images with QPainter instead of loading files, except the menu icons,
 * which come from the resource tree. Status discs and the logo are drawn again on each call. Room
 * doors are drawn once per index and kept in a function-static cache. Every drawn image except the
 * logo starts from a transparent pixmap, so it sits on any background.
 */
#include "Images.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// Transparent fill, because a new QPixmap's contents are undefined.
QPixmap canvas(int w, int h)
{
    QPixmap pixmap(w, h);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A 20 x 20 disc with an outline darker than the fill and a white mark. "check" and "cross" draw
// strokes, and any other mark draws a small filled rectangle.
QPixmap disc(const QColor& fill, const QString& mark)
{
    QPixmap pixmap = canvas(20, 20);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(fill.darker(140), 1));
    p.setBrush(fill);
    p.drawEllipse(QRectF(1.5, 1.5, 17, 17));
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (mark == u"check"_s) {
        QPainterPath path;
        path.moveTo(5.5, 10.5);
        path.lineTo(8.5, 13.5);
        path.lineTo(14.5, 6.5);
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    } else if (mark == u"cross"_s) {
        p.drawLine(QPointF(6.5, 6.5), QPointF(13.5, 13.5));
        p.drawLine(QPointF(13.5, 6.5), QPointF(6.5, 13.5));
    } else {
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(6, 7, 8, 6), 1, 1);
    }
    return pixmap;
}

// A 40 x 40 door with a white knob. An occupied door also gets a white head and body on the panel.
QPixmap door(const QColor& fill, bool occupied)
{
    QPixmap pixmap = canvas(40, 40);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(fill.darker(150), 1.5));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(9, 3, 22, 34), 2, 2);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(25, 19, 3.5, 3.5));
    if (occupied) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(16, 9, 8, 8));
        p.drawRoundedRect(QRectF(13.5, 18, 13, 11), 5, 5);
    }
    return pixmap;
}
} // namespace

// Only indices 1, 2, 4 and 5 have images. Any other index, such as 0 or 3, gives a null pixmap.
QPixmap Images::statusImage(int index)
{
    switch (index) {
    case 1:
        return disc(QColor(0x2e, 0x9d, 0x4f), u"device"_s);
    case 2:
        return disc(QColor(0xc6, 0x28, 0x28), u"device"_s);
    case 4:
        return disc(QColor(0x2e, 0x9d, 0x4f), u"check"_s);
    case 5:
        return disc(QColor(0xc6, 0x28, 0x28), u"cross"_s);
    default:
        return {};
    }
}

QPixmap Images::roomImage(int index)
{
    // Any index other than 0 and 1 is drawn orange and stored under its own key, so each distinct
    // index adds one cache entry.
    static QHash<int, QPixmap> cache;
    if (!cache.contains(index)) {
        switch (index) {
        case 0:
            cache.insert(index, door(QColor(0x43, 0xa0, 0x47), false));
            break;
        case 1:
            cache.insert(index, door(QColor(0xe5, 0x39, 0x35), true));
            break;
        default:
            cache.insert(index, door(QColor(0xfb, 0x8c, 0x00), true));
            break;
        }
    }
    return cache.value(index);
}

QIcon Images::menuIcon(const QString& itemName)
{
    // Menu item names map to icon file names. An unknown name looks up an empty string and gets a
    // null QIcon.
    static const QHash<QString, QString> files = {
        {u"m13"_s, u"drive-removable-media"_s},
        {u"m1"_s, u"preferences-system"_s},
        {u"m2"_s, u"contact-new"_s},
        {u"m3"_s, u"system-users"_s},
        {u"m4"_s, u"system-lock-screen"_s},
        {u"m5"_s, u"system-search"_s},
        {u"m6"_s, u"x-office-spreadsheet"_s},
        {u"m7"_s, u"x-office-document"_s},
        {u"m8"_s, u"system-log-out"_s},
        {u"m9"_s, u"help-browser"_s},
        {u"m10"_s, u"system-shutdown"_s},
        {u"mWhoCanOpen"_s, u"go-home"_s},
    };
    const QString file = files.value(itemName);
    // For example, "m1" loads ":/icons/preferences-system.png".
    return file.isEmpty() ? QIcon() : QIcon(u":/icons/"_s + file + u".png"_s);
}

QPixmap Images::logo(const QSize& size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn for a 200 x 134 place and scaled down to a smaller one, so that it always shows whole.
    const qreal scale = std::min({1.0, size.width() / 200.0, size.height() / 134.0});
    p.translate(size.width() / 2.0, size.height() / 2.0);
    p.scale(scale, scale);
    const QRectF card(-90, -57, 180, 114);
    p.setPen(QPen(QColor(0x1e, 0x56, 0x9b), 2));
    p.setBrush(QColor(0xe8, 0xf0, 0xfa));
    p.drawRoundedRect(card, 10, 10);
    p.setBrush(QColor(0xd4, 0xaf, 0x37));
    p.drawRoundedRect(QRectF(card.left() + 20, card.top() + 35, 34, 26), 4, 4);
    p.setPen(QPen(QColor(0x1e, 0x56, 0x9b), 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Three 100-degree arcs from -50 degrees, in Qt's sixteenths of a degree, each placed 10 units
    // further right.
    for (int i = 0; i < 3; ++i)
        p.drawArc(QRectF(card.right() - 70 + i * 10, card.top() + 30, 30, 36), -50 * 16, 100 * 16);
    return pixmap;
}
