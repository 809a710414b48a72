#pragma once
// The wizard's pictures come from the resource file "KALVRes.rcc" beside the program, which Setup loads at
// its start when it is there: the picture with the number n as ":/KALVRes/bitmap<n>.png", the program icon
// as ":/KALVRes/icon128.png". Without the file, or without the picture in it, the place stays empty.

#include <QIcon>
#include <QPixmap>
#include <QString>

inline QPixmap SetupPicture(int number)
{
    return QPixmap(QStringLiteral(":/KALVRes/bitmap%1.png").arg(number));
}

inline QIcon SetupIcon()
{
    const QPixmap icon(QStringLiteral(":/KALVRes/icon128.png"));
    return icon.isNull() ? QIcon() : QIcon(icon);
}
