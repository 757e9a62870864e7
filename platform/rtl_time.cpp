// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/rtl_time.h"

#include <QLocale>
#include <QRegularExpression>

namespace rtl {

std::string TimeToStr(const QTime& time)
{
    // The locale's long format, without the time zone that Qt adds to it.
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*")));
    if (!format.contains(QLatin1Char('s'))) format = QStringLiteral("HH:mm:ss");
    return QLocale::system().toString(time, format.trimmed()).toStdString();
}

std::string TimeToStr()
{
    return TimeToStr(QTime::currentTime());
}

} // namespace rtl
