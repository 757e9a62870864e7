// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// TImage: a picture decoded when it is first drawn.
#include "platform/vcl.h"

#include "platform/application.h"

#include <QFile>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>

namespace vcl {

// ---- TImage

TImage::TImage(QWidget* parent, int left, int top, int width, int height) : TControl<QLabel>(parent)
{
    setGeometry(left, top, width, height);
}

void TImage::setPicture(const QPixmap& pixmap)
{
    picture_ = pixmap;
    pictureFile_.clear();
    update();
}

void TImage::setPictureFile(const QString& fileName)
{
    pictureFile_ = fileName;
    picture_ = QPixmap();
    update();
}

const QPixmap& TImage::picture() const
{
    return picture(devicePixelRatioF());
}

const QPixmap& TImage::picture(qreal devicePixelRatio) const
{
    // A picture file is decoded when it is first drawn or asked for, so
    // that a window never shown never decodes it. Above a scale of 1 the
    // file's double-resolution sibling, name@2x.ext, is taken where there
    // is one: stretched up, the plain one would come out blurred.
    if (pictureFile_.isEmpty()) return picture_;
    QString wanted = pictureFile_;
    if (devicePixelRatio > 1.0) {
        const int dot = pictureFile_.lastIndexOf(QLatin1Char('.'));
        const QString twice = dot < 0 ? pictureFile_ + QStringLiteral("@2x")
                                      : pictureFile_.left(dot) + QStringLiteral("@2x") + pictureFile_.mid(dot);
        if (QFile::exists(twice)) wanted = twice;
    }
    if (picture_.isNull() || loadedFile_ != wanted) {
        picture_ = QPixmap(wanted);
        picture_.setDevicePixelRatio(wanted == pictureFile_ ? 1.0 : 2.0);
        loadedFile_ = wanted;
    }
    return picture_;
}

void TImage::paintEvent(QPaintEvent*)
{
    // Drawn by hand: the picture keeps its colours while the window takes no
    // input, where a disabled label would grey it.
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The scale of what is painted on, which is the screen's, or that of a
    // picture the window is rendered into.
    const QPaintDevice* target = p.paintEngine() ? p.paintEngine()->paintDevice() : this;
    const QPixmap& pm = picture(target->devicePixelRatioF());
    if (!pm.isNull()) p.drawPixmap(rect(), pm);
}

void TImage::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && OnClick) {
        Application.Guard(OnClick);
        return;
    }
    QLabel::mousePressEvent(e);
}

} // namespace vcl
