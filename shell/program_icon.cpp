// The program's icon, drawn rather than shipped as an image file.
#include "shell/program_icon.h"

#include <QPainter>
#include <QPixmap>

namespace ts8840::shell {

namespace {

QPixmap Paint(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal unit = size / 16.0;
    painter.setPen(Qt::NoPen);
    // Paint draws on a 16-unit grid scaled to the pixmap: unit = size / 16, so at 32 pixels one
    // unit is 2 pixels and the 2-unit corner radius is 4 pixels.
    painter.setBrush(QColor(0x1E, 0x6B, 0x3A));
    painter.drawRoundedRect(QRectF(0, 0, size, size), 2 * unit, 2 * unit);
    // Four pins on each side of the chip.
    painter.setBrush(QColor(0xD8, 0xD8, 0xD8));
    // Strips at 4.5, 6.5, 8.5 and 10.5 units run 12 units across, both ways; the 8-unit body drawn
    // next covers their middles, leaving 2-unit pin ends on every side.
    for (int i = 0; i < 4; ++i) {
        const qreal offset = (4.5 + 2 * i) * unit;
        painter.drawRect(QRectF(2 * unit, offset, 12 * unit, unit));
        painter.drawRect(QRectF(offset, 2 * unit, unit, 12 * unit));
    }
    painter.setBrush(QColor(0x20, 0x20, 0x20));
    painter.drawRect(QRectF(4 * unit, 4 * unit, 8 * unit, 8 * unit));
    painter.setBrush(QColor(0xF0, 0xC0, 0x30));
    painter.drawEllipse(QRectF(5 * unit, 5 * unit, 1.5 * unit, 1.5 * unit));
    return pixmap;
}

}  // namespace

QIcon ProgramIcon() {
    QIcon icon;
    // One pixmap per size, so QIcon picks a drawn size instead of scaling a single image.
    for (const int size : {16, 32, 48, 64}) {
        icon.addPixmap(Paint(size));
    }
    return icon;
}

}  // namespace ts8840::shell
