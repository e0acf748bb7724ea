/*
 * Keeps a table's manifest in a JSON file named after the table plus ".json". ReadManifest gives
 * an empty manifest whenever the file is missing, cannot be opened, is larger than kMaxManifest or
 * is not a JSON object. WriteManifest writes the identity, serial and fuels through
 * WriteFileChecked, or removes the file when the manifest is empty.
 */
#include "data/table_manifest.h"
#include "common/messages.h"
#include "common/text_helpers.h"
#include "data/checked_copy.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// A manifest is a few hundred bytes; anything much larger is no manifest of ours.
constexpr qint64 kMaxManifest = 64 * 1024;
} // namespace

QString ManifestPath(const QString &tablePath) { return tablePath + ".json"; }

TTableManifest ReadManifest(const QString &tablePath) {
  TTableManifest m;
  const QString path = ManifestPath(tablePath);
  if (!QFileInfo(path).isFile()) return m;
  QFile file(path);
  // A file above the limit is refused before reading, so the read below never has to take more
  // than kMaxManifest bytes.
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxManifest) return m;
  // Text that is not JSON, or is not an object, yields an empty object, so every field below stays
  // empty.
  const QJsonObject o = QJsonDocument::fromJson(file.read(kMaxManifest)).object();
  m.Identity = o["identity"].toString();
  m.Serial = o["serial"].toString();
  const QJsonObject fuels = o["fuels"].toObject();
  for (auto it = fuels.begin(); it != fuels.end(); ++it) {
    bool ok = false;
    // JSON keys are texts; only those that read as integers ("3" -> 3) with a text value become
    // fuel entries, and the others are skipped.
    const int id = it.key().toInt(&ok);
    if (ok && it.value().isString()) m.Fuels.insert(id, it.value().toString());
  }
  return m;
}

QByteArray WriteManifest(const QString &tablePath, const TTableManifest &manifest) {
  const QString path = ManifestPath(tablePath);
  // An empty manifest is not written; a missing file counts as success and returns no message.
  if (manifest.IsEmpty()) {
    if (QFileInfo(path).isFile() && !QFile::remove(path))
      return TrimSpaces(StrError(Err::WriteError)) + ": " + QDir::toNativeSeparators(path).toLocal8Bit();
    return {};
  }
  QJsonObject fuels;
  for (auto it = manifest.Fuels.begin(); it != manifest.Fuels.end(); ++it)
    fuels.insert(QString::number(it.key()), it.value());
  const QJsonObject o {{"identity", manifest.Identity}, {"serial", manifest.Serial}, {"fuels", fuels}};
  return WriteFileChecked(QJsonDocument(o).toJson(), path, {});
}
