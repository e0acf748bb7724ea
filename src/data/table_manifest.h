#pragma once
// What is known about a downloaded table beyond its records: the instrument's identity line
// and serial number, and the names of the instrument's fuels by fuel ID. It is kept in a
// small JSON file beside the table ("run.dbf" -> "run.dbf.json"), so that a report made
// later from the stored table still names them. A table without it (an older file, one
// from elsewhere) has empty fields.
#include <QByteArray>
#include <QMap>
#include <QString>

struct TTableManifest {
  QString Identity;          // the instrument's answer to "R001"
  QString Serial;            // text form (KRWC-0123); empty when not read
  QMap<int, QString> Fuels;  // fuel ID -> description, as far as they were read
  bool IsEmpty() const { return Identity.isEmpty() && Serial.isEmpty() && Fuels.isEmpty(); }
};

QString ManifestPath(const QString &tablePath);
// The manifest beside the table; empty when there is none or it cannot be read (it only
// adds names to a report).
TTableManifest ReadManifest(const QString &tablePath);
// Writes the manifest beside the table (atomically), or removes an old one when the
// manifest is empty, so a table never keeps another download's identity. Empty on
// success, else a message naming the file.
QByteArray WriteManifest(const QString &tablePath, const TTableManifest &manifest);
