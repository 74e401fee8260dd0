#pragma once
#include "core/i18n.h"
#include "core/tone.h"
#include "ui/language.h"
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

// Layout pieces the site data pages (geo, local, monitors, traffic) draw alike.
namespace qm::sites {

// A figure tile: the label from its text key and parameters, the value, and its tone if any.
QWidget *statTile(const char *labelKey, ui::Text value, std::optional<Tone> tone, i18n::Params params = {});

// Tiles side by side, each an equal share of the width, 8 apart, all as tall as the tallest.
QWidget *tileRow(const QList<QWidget *> &tiles);

// An unpadded glass card: the title as a label when given, then the rows, each with a
// line on top (the first one only when `lineAboveFirst`).
QWidget *rowsCard(std::optional<ui::Text> title, const QList<QWidget *> &rows, bool lineAboveFirst);
// The same with a line above the first row, for a list as long as the service's data: only
// the rows in view are built.
QWidget *lazyRowsCard(const ui::Text &title, int count, std::function<QWidget *(int)> build);

} // namespace qm::sites
