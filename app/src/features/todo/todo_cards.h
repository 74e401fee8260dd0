#pragma once
#include "core/tone.h"
#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

// The cards of the to-do list: plan tasks, content drafts and social posts. The lazy list
// refills a card that scrolled away for another item of the same parts.
namespace qm::todo {

// "proposed" info, "awaiting_approval" accent, "done" success, "failed" danger, else neutral.
Tone statusTone(const QString &status);
// The post's kind with its first "_" as a blank ("instagram_image" → "instagram image").
QString kindLabel(const QString &kind);
// The muted line of a task: site · workspace · due date · impact out of 5.
QString taskMeta(const QJsonObject &task);

struct TaskCardIn {
    QJsonObject task;
    bool selectable = false;
    bool selected = false;
    std::optional<QString> busy = {};
    std::function<void()> onToggle = {};
    std::function<void(const QString &action)> onAction = {};
    // The hand-over to the assistant; without it the button is not offered.
    std::function<void()> onAssistant = {};
    bool assistantEnabled = true;
    // The assistant's progress and answer for the task, below its texts.
    QList<QWidget *> extra = {};
};
QWidget *taskCard(const TaskCardIn &in);
// Shows another task in a card made by taskCard; false when that one's card has other
// parts (built anew then). A card with extra views below its texts is never refilled.
bool refillTask(QWidget *card, const TaskCardIn &in);

QWidget *contentCard(const QJsonObject &item, std::function<void()> onTap);
bool refillContent(QWidget *card, const QJsonObject &item, std::function<void()> onTap);

struct SocialCardIn {
    QJsonObject post;
    bool canWrite = false;
    std::optional<QString> busy = {};
    std::function<void(const QString &action)> onAction = {}; // "approve" or "cancel"
};
QWidget *socialCard(const SocialCardIn &in);
bool refillSocial(QWidget *card, const SocialCardIn &in);

} // namespace qm::todo
