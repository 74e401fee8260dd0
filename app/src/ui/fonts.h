#pragma once
#include "ui/metrics.h"
#include <QFont>
#include <QString>

namespace qm::ui::fonts {

// Registers Geist, Geist Mono and the Material Icons fonts from `<assets>/fonts`; the
// default folder is the running program's asset folder. Repeated calls do nothing.
// False when a file is missing or cannot be read.
bool load(const QString &assetsDir = QString());
bool loaded();
// Starts registering the program's own fonts on a thread of their own, so that the first
// page's load() finds them (mostly) there; load() waits for what is left. Once, early.
void preload();

QString sansFamily(); // "Geist"
QString monoFamily(); // "Geist Mono" as the font names itself
QString iconFamily(bool outlined);

// A font of the family at a size in logical pixels (fractions kept).
QFont font(const QString &family, qreal px, int cssWeight, qreal letterSpacing = 0, bool italic = false);
QFont sans(qreal px, TextWeight weight, qreal letterSpacing = 0);

} // namespace qm::ui::fonts
