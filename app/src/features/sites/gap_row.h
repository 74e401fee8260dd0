#pragma once
#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace qm::sites {

// The KD cell: "—" without a value, else the value rounded.
QString kdText(const QJsonObject &gap);
// The KD colour by the unrounded value: faint without one, green below 30, amber below 60, else red.
enum class KdShade { none, easy, medium, hard };
KdShade kdShade(const QJsonObject &gap);

struct GapRowInput {
    QJsonObject gap;
    bool wide = false;
    bool canWrite = false;
    bool done = false; // turned into a content idea during this visit
    std::function<void(const QString &)> onIdea;
    std::function<void(const QString &)> onWrite;
};
QWidget *gapRow(const GapRowInput &in);
// The column titles of the wide layout.
QWidget *gapHeader();

} // namespace qm::sites
