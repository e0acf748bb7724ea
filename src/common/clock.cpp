/*
 * Now() asks the clock set by SetClock, else the system clock.
 */
#include "common/clock.h"

namespace {
std::function<QDateTime()> gClock;
}

QDateTime Now() { return gClock ? gClock() : QDateTime::currentDateTime(); }
void SetClock(std::function<QDateTime()> clock) { gClock = std::move(clock); }
