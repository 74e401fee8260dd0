#include "features/todo/todo_cards.h"
#include "core/api/models.h"
#include "core/format.h"
#include "core/i18n.h"
#include "ui/primitives/app_badge.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include "ui/primitives/rows.h"

namespace qm::todo {

namespace {

using ui::AppText;
using ui::Text;
using ui::TextVariant;

ui::AppButton *smallButton(const char *key, ui::ButtonVariant variant, const char *icon, std::function<void()> onPressed)
{
    auto *b = new ui::AppButton(Text::tr(QString::fromLatin1(key)), variant, ui::ButtonSize::sm, std::move(onPressed));
    b->setIcon(ui::Icon(icon));
    return b;
}

} // namespace

Tone statusTone(const QString &status)
{
    if (status == QLatin1String("proposed"))
        return Tone::info;
    if (status == QLatin1String("awaiting_approval"))
        return Tone::accent;
    if (status == QLatin1String("done"))
        return Tone::success;
    if (status == QLatin1String("failed"))
        return Tone::danger;
    return Tone::neutral;
}

QString kindLabel(const QString &kind)
{
    QString out = kind;
    if (const qsizetype at = out.indexOf(QLatin1Char('_')); at >= 0)
        out[at] = QLatin1Char(' ');
    return out;
}

QString taskMeta(const QJsonObject &json)
{
    const TaskItem task(json);
    return QStringList{task.site(), task.workspace(),
                       i18n::tr(QStringLiteral("todo.due"), {{QStringLiteral("date"), format::fmtDate(task.dueAt())}}),
                       i18n::tr(QStringLiteral("todo.impact")) + QLatin1Char(' ') + QString::number(task.impact()) + QStringLiteral("/5")}
        .join(QStringLiteral(" · "));
}

QWidget *taskCard(const TaskCardIn &in)
{
    const TaskItem task(in.task);
    const QString id = models::js(in.task, QStringLiteral("id"));
    const QString status = models::js(in.task, QStringLiteral("status"));
    const QString group = task.group();
    QList<QWidget *> parts;
    parts << new ui::HRow({new ui::AppBadge(Text(i18n::trOr(QStringLiteral("todo.group.") + group, group)), Tone::neutral),
                           new ui::AppBadge(Text(i18n::trOr(QStringLiteral("todo.status.") + status, status)), statusTone(status))},
                          6, ui::CrossAxis::center, ui::MainAxis::start, true);
    parts << new AppText(models::js(in.task, QStringLiteral("title")), TextVariant::label);
    if (const auto description = task.description(); description && !description->isEmpty())
        parts << (new AppText(*description, TextVariant::caption))->setMuted()->setMaxLines(3);
    parts << (new AppText(Text::of([json = in.task] { return taskMeta(json); }), TextVariant::caption))->setMuted();
    parts << in.extra;
    QList<QWidget *> actions;
    if (in.selectable) {
        const auto act = [&in, id](const char *action, const char *key, ui::ButtonVariant variant, const char *icon) {
            auto *b = smallButton(key, variant, icon, [f = in.onAction, a = QString::fromLatin1(action)] { f(a); });
            b->setBusy(in.busy == id + QString::fromLatin1(action));
            b->setObjectName(QString::fromLatin1(action));
            return b;
        };
        actions << act("approve", "todo.approve", ui::ButtonVariant::accent, "check")
                << act("defer", "todo.defer", ui::ButtonVariant::secondary, "schedule")
                << act("reject", "todo.reject", ui::ButtonVariant::danger, "close");
    }
    if (status != QLatin1String("done") && in.onAssistant) {
        auto *b = smallButton("fix.doWithClaude", ui::ButtonVariant::secondary, "auto_fix_high", in.onAssistant);
        b->setDisabled(!in.assistantEnabled);
        b->setObjectName(QStringLiteral("assistant"));
        actions << b;
    }
    if (!actions.isEmpty())
        parts << new ui::HRow(actions, 8, ui::CrossAxis::center, ui::MainAxis::start, true);
    const bool selected = in.selectable && in.selected;
    return ui::GlassCard::column(parts, 8, selected ? Hue::success : Hue::cyan, in.selectable ? in.onToggle : std::function<void()>(),
                                 selected ? ui::CardVariant::outline : ui::CardVariant::glass);
}

QWidget *contentCard(const QJsonObject &json, std::function<void()> onTap)
{
    const ContentItem item(json);
    auto *site = new ui::AppBadge(Text(models::js(json, QStringLiteral("site"))), Tone::neutral);
    site->setMinimumWidth(0);
    auto *badges = new ui::HRow({new ui::AppBadge(Text::tr(QStringLiteral("todo.contentDraft")), Tone::brand), site}, 6, ui::CrossAxis::center);
    auto *title = new AppText(models::js(json, QStringLiteral("title")), TextVariant::label);
    auto *meta = (new AppText(Text::of([json] {
                                  const ContentItem item(json);
                                  const auto words = item.wordCount();
                                  QString line = !words || *words < 1
                                                     ? i18n::tr(QStringLiteral("content.noText"))
                                                     : i18n::tr(QStringLiteral("content.words"), {{QStringLiteral("count"), *words}});
                                  const auto eeat = item.eeatScore();
                                  line += QStringLiteral(" · E-E-A-T ") + (eeat ? QString::number(*eeat) : format::absent);
                                  return line + QStringLiteral(" · ") + format::fmtAgo(models::js(json, QStringLiteral("createdAt")));
                              }),
                              TextVariant::caption))
                      ->setMuted();
    auto *open = (new AppText(Text::tr(QStringLiteral("todo.openToReview")), TextVariant::caption))->setColor(&AppTheme::primary);
    return ui::GlassCard::column({badges, title, meta, open}, 8, Hue::cyan, std::move(onTap));
}

QWidget *socialCard(const SocialCardIn &in)
{
    const SocialPost post(in.post);
    const QString id = models::js(in.post, QStringLiteral("id"));
    auto *badges = new ui::HRow({new ui::AppBadge(Text::tr(QStringLiteral("todo.socialPost")), Tone::info),
                                 new ui::AppBadge(Text(kindLabel(post.kind())), Tone::neutral)},
                                6, ui::CrossAxis::center);
    auto *text = (new AppText(post.text(), TextVariant::body))->setMaxLines(4);
    auto *when = (new AppText(Text::of([json = in.post] {
                                  const SocialPost post(json);
                                  if (const auto at = post.scheduledAt())
                                      return i18n::tr(QStringLiteral("social.scheduledFor"),
                                                      {{QStringLiteral("date"), format::fmtDate(*at, {.time = true})}});
                                  return format::fmtAgo(post.createdAt());
                              }),
                              TextVariant::caption))
                      ->setMuted();
    QList<QWidget *> parts{badges, text, when};
    if (in.canWrite) {
        auto *approve = smallButton("todo.approve", ui::ButtonVariant::accent, "check", [f = in.onAction] { f(QStringLiteral("approve")); });
        approve->setBusy(in.busy == id)->setExpand(true);
        approve->setObjectName(QStringLiteral("approve"));
        auto *reject = smallButton("todo.reject", ui::ButtonVariant::danger, "close", [f = in.onAction] { f(QStringLiteral("cancel")); });
        reject->setObjectName(QStringLiteral("cancel"));
        auto *row = new ui::HRow({approve, reject}, 8, ui::CrossAxis::center);
        row->setFill(approve);
        parts << row;
    }
    return ui::GlassCard::column(parts, 8, Hue::cyan);
}

} // namespace qm::todo
