#include "app/OpaqueLineEdit.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>
#include <cstddef>

namespace {

// The square at each corner where a style's rounded frame (two pixels of
// radius, anti-aliased) lets the parent show.
constexpr int CornerSize = 3;

} // namespace

OpaqueLineEdit::OpaqueLineEdit(QWidget* parent) : QLineEdit(parent) {}

bool OpaqueLineEdit::event(QEvent* event) {
    // At a fractional scale the field's edges share device pixels with its
    // parent, which must then paint beneath it as for any other field.
    if (event->type() == QEvent::Show || event->type() == QEvent::ScreenChangeInternal) {
        const qreal scale = devicePixelRatioF();
        setAttribute(Qt::WA_OpaquePaintEvent, scale == std::floor(scale));
    }
    return QLineEdit::event(event);
}

void OpaqueLineEdit::paintEvent(QPaintEvent* event) {
    QWidget* beneath = parentWidget();
    if (testAttribute(Qt::WA_OpaquePaintEvent) && beneath != nullptr) {
        const int right = width() - CornerSize;
        const int bottom = height() - CornerSize;
        const std::array<QPoint, 4> corners{QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom),
                                            QPoint(right, bottom)};
        QPainter painter;
        for (std::size_t index = 0; index < corners.size(); ++index) {
            const QRect square(corners[index], QSize(CornerSize, CornerSize));
            const QRegion painted = event->region() & square;
            if (painted.isEmpty())
                continue;
            QPixmap& under = m_beneath[index];
            const qreal scale = devicePixelRatioF();
            if (painted == QRegion(square) || under.isNull() || under.devicePixelRatio() != scale) {
                // The parent as it paints itself there, over its background.
                under = QPixmap(square.size() * scale);
                under.setDevicePixelRatio(scale);
                beneath->render(&under, QPoint(), QRegion(square.translated(pos())),
                                QWidget::DrawWindowBackground);
            }
            if (!painter.isActive())
                painter.begin(this);
            painter.drawPixmap(square.topLeft(), under);
        }
    }
    QLineEdit::paintEvent(event);
}
