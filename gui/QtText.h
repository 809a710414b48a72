/*
 * Converts texts between QString and the library's UTF-8 string types.
 */
#pragma once
// Texts between the windows (QString) and the library (UTF-8 CString / CSQLString / std::string).
#include "dblib/SQLString.h"
#include "platform/CString.h"

#include <QString>

#include <string>

inline QString ToQ(const std::string& text)
{
    // The length is passed along, so a null byte inside the text does not end it.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline QString ToQ(const CString& text)
{
    return QString::fromUtf8(text.GetString());
}

inline QString ToQ(const char* text)
{
    return QString::fromUtf8(text);
}

inline CSQLString ToSql(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return CSQLString(std::string(utf8.constData(), static_cast<size_t>(utf8.size())));
}

inline CString ToCString(const QString& text)
{
    // The temporary byte array lives until the constructor has returned.
    return CString(text.toUtf8().constData());
}
