#pragma once
// Exact Windows-1252 <-> Unicode conversion for the boundary between the byte-oriented
// core and the windows. Latin-1 differs from Windows-1252 at 0x80..0x9F.
#include <QByteArray>
#include <QString>

QString FromCp1252(const QByteArray &bytes);
// Characters that Windows-1252 cannot hold become "?".
QByteArray ToCp1252(const QString &text);
