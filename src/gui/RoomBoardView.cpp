#include "RoomBoardView.h"

#include "Images.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace {
constexpr int TileWidth = 92;
constexpr int TileHeight = 82;
constexpr int Gap = 6;
constexpr int GroupGap = 14;
} // namespace

RoomBoardView::RoomBoardView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    verticalScrollBar()->setSingleStep(TileHeight / 2);
}

void RoomBoardView::setTiles(QList<Tile> tiles)
{
    m_tiles = std::move(tiles);
    const bool hadCurrent = m_current >= 0;
    m_current = -1;
    relayout();
    viewport()->update();
    if (hadCurrent)
        Q_EMIT currentChanged(-1);
}

void RoomBoardView::setCurrentIndex(int index)
{
    if (index < -1 || index >= count() || index == m_current)
        return;
    m_current = index;
    viewport()->update();
    Q_EMIT currentChanged(index);
}

void RoomBoardView::relayout()
{
    m_rects.clear();
    m_rects.reserve(m_tiles.size());
    const int width = std::max(viewport()->width(), TileWidth + 2 * Gap);
    int x = Gap;
    int y = Gap;
    int previousGroup = m_tiles.isEmpty() ? 0 : m_tiles.first().group;
    for (const Tile& tile : m_tiles) {
        if (tile.group != previousGroup) {
            x = Gap;
            y += TileHeight + GroupGap;
            previousGroup = tile.group;
        } else if (x + TileWidth > width - Gap && x > Gap) {
            x = Gap;
            y += TileHeight + Gap;
        }
        m_rects.append(QRect(x, y, TileWidth, TileHeight));
        x += TileWidth + Gap;
    }
    m_contentHeight = m_tiles.isEmpty() ? 0 : y + TileHeight + Gap;
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, m_contentHeight - viewport()->height()));
}

QRect RoomBoardView::contentRect(int index) const
{
    return m_rects.value(index);
}

QRect RoomBoardView::tileRect(int index) const
{
    return contentRect(index).translated(0, -verticalScrollBar()->value());
}

int RoomBoardView::indexAt(const QPoint& viewportPos) const
{
    const QPoint p = viewportPos + QPoint(0, verticalScrollBar()->value());
    // Rows are laid out top to bottom, so a binary search finds the first tile that can hold p.
    const auto first = std::lower_bound(m_rects.cbegin(), m_rects.cend(), p.y(),
                                        [](const QRect& r, int y) { return r.bottom() < y; });
    for (auto it = first; it != m_rects.cend() && it->top() <= p.y(); ++it)
        if (it->contains(p))
            return static_cast<int>(it - m_rects.cbegin());
    return -1;
}

void RoomBoardView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const int top = verticalScrollBar()->value();
    const QRect visible(0, top, viewport()->width(), viewport()->height());
    const auto first = std::lower_bound(m_rects.cbegin(), m_rects.cend(), visible.top(),
                                        [](const QRect& r, int y) { return r.bottom() < y; });
    const QFontMetrics metrics = painter.fontMetrics();
    for (auto it = first; it != m_rects.cend() && it->top() <= visible.bottom(); ++it) {
        const int index = static_cast<int>(it - m_rects.cbegin());
        const Tile& tile = m_tiles.at(index);
        const QRect r = it->translated(0, -top);
        if (index == m_current) {
            painter.fillRect(r, palette().highlight());
            painter.setPen(palette().highlightedText().color());
        } else {
            painter.setPen(palette().text().color());
        }
        const QPixmap image = Images::roomImage(tile.imageIndex);
        painter.drawPixmap(r.left() + (r.width() - image.width()) / 2, r.top() + 2, image);
        const QRect line1(r.left() + 2, r.top() + 44, r.width() - 4, metrics.height());
        const QRect line2 = line1.translated(0, metrics.height());
        painter.drawText(line1, Qt::AlignHCenter,
                         metrics.elidedText(tile.caption, Qt::ElideRight, line1.width()));
        painter.drawText(line2, Qt::AlignHCenter,
                         metrics.elidedText(tile.subtitle, Qt::ElideRight, line2.width()));
    }
}

void RoomBoardView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
    viewport()->update();
}

void RoomBoardView::mousePressEvent(QMouseEvent* event)
{
    const int index = indexAt(event->position().toPoint());
    setCurrentIndex(index);
    if (index >= 0 && event->button() == Qt::LeftButton)
        Q_EMIT tileClicked(index);
}

void RoomBoardView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int index = indexAt(event->position().toPoint());
    if (index >= 0 && event->button() == Qt::LeftButton)
        Q_EMIT tileDoubleClicked(index);
}

void RoomBoardView::contextMenuEvent(QContextMenuEvent* event)
{
    Q_EMIT contextMenuWanted(event->globalPos());
}

void RoomBoardView::keyPressEvent(QKeyEvent* event)
{
    QAbstractScrollArea::keyPressEvent(event);
}
