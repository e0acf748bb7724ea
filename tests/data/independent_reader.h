#pragma once
// Reads a dBase file with Debian's python3-dbfread, a reader that shares no code with ours,
// and returns its columns and rows as JSON values.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

struct TIndependentTable {
  bool Ok = false;
  QString Error;
  QJsonArray Fields; // [name, type, length, decimals]
  QJsonArray Rows;   // one array of values per live record (null for blanks)
};

inline TIndependentTable ReadWithDbfread(const QString &path) {
  static const char *const kScript = R"(
import sys, json
from dbfread import DBF
t = DBF(sys.argv[1], encoding='cp1252')
rows = [[v if v is None or isinstance(v, (int, float)) else str(v) for v in r.values()] for r in t]
print(json.dumps({'fields': [[f.name, f.type, f.length, f.decimal_count] for f in t.fields], 'rows': rows}))
)";
  TIndependentTable out;
  QProcess p;
  p.start("/usr/bin/python3", {"-c", kScript, path});
  if (!p.waitForFinished(30000) || p.exitCode() != 0) {
    out.Error = QString::fromLocal8Bit(p.readAllStandardError());
    return out;
  }
  const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
  out.Fields = o["fields"].toArray();
  out.Rows = o["rows"].toArray();
  out.Ok = true;
  return out;
}
