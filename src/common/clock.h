#pragma once
// The one place that reads "now", so tests can fix the time.
#include <QDateTime>
#include <functional>

QDateTime Now();
// An empty function restores the system clock.
void SetClock(std::function<QDateTime()> clock);
