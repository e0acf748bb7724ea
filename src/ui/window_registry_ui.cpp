#include "ui/window_registry.h"
#include <algorithm>

QList<TWindowEntry> &WindowRegistry() {
  static QList<TWindowEntry> entries;
  return entries;
}

const TWindowEntry *FindWindowEntry(const QString &className) {
  for (const TWindowEntry &entry : WindowRegistry())
    if (entry.ClassName == className) return &entry;
  return nullptr;
}

QList<const TWindowEntry *> InitializeSequence() {
  QList<const TWindowEntry *> sequence;
  for (const TWindowEntry &entry : WindowRegistry())
    if (entry.InitializeOrder > 0) sequence << &entry;
  std::stable_sort(sequence.begin(), sequence.end(), [](const TWindowEntry *a, const TWindowEntry *b) {
    return a->InitializeOrder < b->InitializeOrder;
  });
  return sequence;
}

TWindowRegistration::TWindowRegistration(TWindowEntry entry) { WindowRegistry().append(std::move(entry)); }
