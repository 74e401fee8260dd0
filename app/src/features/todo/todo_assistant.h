#pragma once
#include "features/shared/assistant_link.h"
#include <QJsonObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace qm::ui {
class AppText;
}

// A plan task handed to the assistant from the to-do list: the instruction it is given,
// the progress line while the turn runs and the answer's box afterwards.
namespace qm::todo {

// The same English instruction for both engines, around the task's data as sent.
QString instruction(const QJsonObject &task);

// "fix.running" and the last tool the turn called; `line` receives the text for updates.
QWidget *runningView(const QStringList &steps, QPointer<ui::AppText> *line);
QString runningText(const QStringList &steps);

QWidget *resultView(const assistant_link::Answer &message, std::function<void()> onOpen, std::function<void()> onDismiss);

} // namespace qm::todo
