/*
 * Builds the three kinds of to-do card and writes new items into cards that already exist. A
 * constructor makes the widgets with empty texts and then calls fill(), which writes what depends
 * on the item. Reuse goes through fill() alone, so whatever differs between two items has to be
 * set there. Task and social cards first check that the new item needs the same widgets and refuse
 * it otherwise, whereas a content card has fixed parts and takes any draft. The functions at the
 * end hand the cards out as plain QWidget and cast them back for a refill.
 */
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

// The cards pass an empty onPressed, because fill() sets the handler later and replaces it on each
// refill.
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
    // indexOf gives -1 without an underscore and the text stays as it is. Only the first one is
    // replaced, so "a_b_c" becomes "a b_c".
    if (const qsizetype at = out.indexOf(QLatin1Char('_')); at >= 0)
        out[at] = QLatin1Char(' ');
    return out;
}

QString taskMeta(const QJsonObject &json)
{
    // The translations are looked up during the call, which is why the card wraps this in a
    // function rather than storing the finished line.
    const TaskItem task(json);
    return QStringList{task.site(), task.workspace(),
                       i18n::tr(QStringLiteral("todo.due"), {{QStringLiteral("date"), format::fmtDate(task.dueAt())}}),
                       i18n::tr(QStringLiteral("todo.impact")) + QLatin1Char(' ') + QString::number(task.impact()) + QStringLiteral("/5")}
        .join(QStringLiteral(" · "));
}

namespace {

// Each part has its own bit, so a set of parts fits in one int and two sets compare with a single
// !=. Description, selection and assistant together give 1 + 2 + 4 = 7.
enum TaskPart { descriptionPart = 1, selectablePart = 2, assistantPart = 4, extraPart = 8 };

// Works out which optional widgets a task needs. An empty description counts as none, and a "done"
// task gets no assistant button even with a callback set. A done, unselectable task with a
// description and no extra views gives 1; the same task as "proposed" with onAssistant set gives
// 5.
int taskShape(const TaskCardIn &in)
{
    const auto description = TaskItem(in.task).description();
    const QString status = models::js(in.task, QStringLiteral("status"));
    return (description && !description->isEmpty() ? descriptionPart : 0) | (in.selectable ? selectablePart : 0)
        | (status != QLatin1String("done") && in.onAssistant ? assistantPart : 0) | (in.extra.isEmpty() ? 0 : extraPart);
}

// A plan task: its group and status, title, description and meta line, the decisions for
// a writer and the hand-over to the assistant.
class TaskCard : public ui::GlassCard {
public:
    // The shape is computed first, since the body decides by its bits which widgets to create.
    // Widgets left out keep their null pointer, and fill() goes by that.
    explicit TaskCard(const TaskCardIn &in) : m_shape(taskShape(in))
    {
        m_group = new ui::AppBadge(QString(), Tone::neutral);
        m_status = new ui::AppBadge(QString(), Tone::neutral);
        QList<QWidget *> parts{new ui::HRow({m_group, m_status}, 6, ui::CrossAxis::center, ui::MainAxis::start, true)};
        parts << (m_title = new AppText(QString(), TextVariant::label));
        if (m_shape & descriptionPart)
            parts << (m_description = (new AppText(QString(), TextVariant::caption))->setMuted()->setMaxLines(3));
        parts << (m_meta = (new AppText(QString(), TextVariant::caption))->setMuted());
        // The extra views are placed here once, between the meta line and the buttons; fill()
        // doesn't touch them.
        parts << in.extra;
        QList<QWidget *> actions;
        if (m_shape & selectablePart) {
            // Makes a button named after its action. The names are the same strings that fill()
            // later binds and that onAction receives, so the two places must change together.
            const auto act = [](const char *action, const char *key, ui::ButtonVariant variant, const char *icon) {
                auto *b = smallButton(key, variant, icon, {});
                b->setObjectName(QString::fromLatin1(action));
                return b;
            };
            actions << (m_approve = act("approve", "todo.approve", ui::ButtonVariant::accent, "check"))
                    << (m_defer = act("defer", "todo.defer", ui::ButtonVariant::secondary, "schedule"))
                    << (m_reject = act("reject", "todo.reject", ui::ButtonVariant::danger, "close"));
        }
        if (m_shape & assistantPart) {
            m_assistant = smallButton("fix.doWithClaude", ui::ButtonVariant::secondary, "auto_fix_high", {});
            m_assistant->setObjectName(QStringLiteral("assistant"));
            actions << m_assistant;
        }
        if (!actions.isEmpty())
            parts << new ui::HRow(actions, 8, ui::CrossAxis::center, ui::MainAxis::start, true);
        setColumn(parts, 8);
        // This comes last because fill() writes to the widgets made above without checking the
        // ones that are in every card.
        fill(in);
    }

    // Refuses before anything is written, so a card that returns false still shows its old task.
    // Extra views belong to the old task and would stay behind. Another shape would need widgets
    // this card lacks, or leave some over: a card of shape 7 can't show a task of shape 6, which
    // has no description.
    bool refill(const TaskCardIn &in)
    {
        if ((m_shape & extraPart) || taskShape(in) != m_shape)
            return false;
        fill(in);
        return true;
    }

private:
    // Sets everything that depends on the task, including the states that are off, so that no
    // tone, busy mark or handler of the previous task remains.
    void fill(const TaskCardIn &in)
    {
        const TaskItem task(in.task);
        const QString id = models::js(in.task, QStringLiteral("id"));
        const QString status = models::js(in.task, QStringLiteral("status"));
        const QString group = task.group();
        m_group->setText(Text(i18n::trOr(QStringLiteral("todo.group.") + group, group)));
        m_status->setText(Text(i18n::trOr(QStringLiteral("todo.status.") + status, status)));
        m_status->setTone(statusTone(status));
        m_title->setText(models::js(in.task, QStringLiteral("title")));
        // The label exists only if taskShape found a description that isn't empty, and refill()
        // lets only an equal shape through, so the optional holds a value here.
        if (m_description)
            m_description->setText(*task.description());
        // The lambda keeps its own copy of the JSON, because `in` is only a reference to the
        // caller's data.
        m_meta->setText(Text::of([json = in.task] { return taskMeta(json); }));
        // The references captured here are used only while fill() runs. The press handler outlives
        // it and therefore copies the callback and the action.
        const auto bind = [&in, &id](ui::AppButton *b, const char *action) {
            b->setOnPressed([f = in.onAction, a = QString::fromLatin1(action)] { f(a); });
            b->setBusy(in.busy == id + QString::fromLatin1(action));
        };
        // The three buttons are created together, so testing one of them is enough.
        if (m_approve) {
            bind(m_approve, "approve");
            bind(m_defer, "defer");
            bind(m_reject, "reject");
        }
        if (m_assistant) {
            m_assistant->setOnPressed(in.onAssistant);
            m_assistant->setDisabled(!in.assistantEnabled);
        }
        // A selection counts only on a selectable card; elsewhere the card keeps its normal look
        // and gets an empty tap handler.
        const bool selected = in.selectable && in.selected;
        setVariant(selected ? ui::CardVariant::outline : ui::CardVariant::glass);
        setHue(selected ? Hue::success : Hue::cyan);
        setOnTap(in.selectable ? in.onToggle : std::function<void()>());
    }

    // Set once at construction and compared by refill(). It has to match the widgets that were
    // really created.
    int m_shape;
    ui::AppBadge *m_group;
    ui::AppBadge *m_status;
    AppText *m_title;
    AppText *m_description = nullptr;
    AppText *m_meta;
    ui::AppButton *m_approve = nullptr;
    ui::AppButton *m_defer = nullptr;
    ui::AppButton *m_reject = nullptr;
    ui::AppButton *m_assistant = nullptr;
};

QString contentMeta(const QJsonObject &json)
{
    const ContentItem item(json);
    const auto words = item.wordCount();
    // A missing count and a count below 1 both read as "no text"; from 1 on the number is shown.
    QString line = !words || *words < 1 ? i18n::tr(QStringLiteral("content.noText"))
                                        : i18n::tr(QStringLiteral("content.words"), {{QStringLiteral("count"), *words}});
    // A missing score shows the placeholder for absent values, while a score of 0 is still printed
    // as 0.
    const auto eeat = item.eeatScore();
    line += QStringLiteral(" · E-E-A-T ") + (eeat ? QString::number(*eeat) : format::absent);
    return line + QStringLiteral(" · ") + format::fmtAgo(models::js(json, QStringLiteral("createdAt")));
}

// A content draft: its site, title and meta line; a tap opens its review page.
class ContentCard : public ui::GlassCard {
public:
    // The draft badge and the "open" line are the same for every draft, so they are not kept as
    // members.
    ContentCard(const QJsonObject &json, std::function<void()> onTap)
    {
        m_site = new ui::AppBadge(QString(), Tone::neutral);
        m_site->setMinimumWidth(0);
        auto *badges =
            new ui::HRow({new ui::AppBadge(Text::tr(QStringLiteral("todo.contentDraft")), Tone::brand), m_site}, 6, ui::CrossAxis::center);
        m_title = new AppText(QString(), TextVariant::label);
        m_meta = (new AppText(QString(), TextVariant::caption))->setMuted();
        auto *open = (new AppText(Text::tr(QStringLiteral("todo.openToReview")), TextVariant::caption))->setColor(&AppTheme::primary);
        setColumn({badges, m_title, m_meta, open}, 8);
        fill(json, std::move(onTap));
    }

    // Serves the constructor and the refill alike. The tap handler is replaced even by an empty
    // one, so a reused card can't open the previous draft.
    void fill(const QJsonObject &json, std::function<void()> onTap)
    {
        m_site->setText(Text(models::js(json, QStringLiteral("site"))));
        m_title->setText(models::js(json, QStringLiteral("title")));
        m_meta->setText(Text::of([json] { return contentMeta(json); }));
        setOnTap(std::move(onTap));
    }

private:
    ui::AppBadge *m_site;
    AppText *m_title;
    AppText *m_meta;
};

// A planned time takes precedence and is shown with its time of day; without one the line tells
// how long ago the post was created.
QString socialWhen(const QJsonObject &json)
{
    const SocialPost post(json);
    if (const auto at = post.scheduledAt())
        return i18n::tr(QStringLiteral("social.scheduledFor"), {{QStringLiteral("date"), format::fmtDate(*at, {.time = true})}});
    return format::fmtAgo(post.createdAt());
}

// A social post waiting in the to-do list, with approve and cancel for a writer.
class SocialCard : public ui::GlassCard {
public:
    explicit SocialCard(const SocialCardIn &in) : m_canWrite(in.canWrite)
    {
        m_kind = new ui::AppBadge(QString(), Tone::neutral);
        auto *badges =
            new ui::HRow({new ui::AppBadge(Text::tr(QStringLiteral("todo.socialPost")), Tone::info), m_kind}, 6, ui::CrossAxis::center);
        m_text = (new AppText(QString(), TextVariant::body))->setMaxLines(4);
        m_when = (new AppText(QString(), TextVariant::caption))->setMuted();
        QList<QWidget *> parts{badges, m_text, m_when};
        if (m_canWrite) {
            m_approve = smallButton("todo.approve", ui::ButtonVariant::accent, "check", {});
            m_approve->setExpand(true);
            m_approve->setObjectName(QStringLiteral("approve"));
            m_reject = smallButton("todo.reject", ui::ButtonVariant::danger, "close", {});
            // The label reads "reject", but the name and the action sent are "cancel".
            m_reject->setObjectName(QStringLiteral("cancel"));
            auto *row = new ui::HRow({m_approve, m_reject}, 8, ui::CrossAxis::center);
            row->setFill(m_approve);
            parts << row;
        }
        setColumn(parts, 8);
        fill(in);
    }

    // The buttons exist only for a writer, so a change of that right needs a new card.
    bool refill(const SocialCardIn &in)
    {
        if (in.canWrite != m_canWrite)
            return false;
        fill(in);
        return true;
    }

private:
    void fill(const SocialCardIn &in)
    {
        const SocialPost post(in.post);
        m_kind->setText(Text(kindLabel(post.kind())));
        m_text->setText(post.text());
        m_when->setText(Text::of([json = in.post] { return socialWhen(json); }));
        if (m_approve) {
            m_approve->setOnPressed([f = in.onAction] { f(QStringLiteral("approve")); });
            m_approve->setBusy(in.busy == models::js(in.post, QStringLiteral("id")));
            m_reject->setOnPressed([f = in.onAction] { f(QStringLiteral("cancel")); });
        }
    }

    bool m_canWrite;
    ui::AppBadge *m_kind;
    AppText *m_text;
    AppText *m_when;
    ui::AppButton *m_approve = nullptr;
    ui::AppButton *m_reject = nullptr;
};

} // namespace

QWidget *taskCard(const TaskCardIn &in) { return new TaskCard(in); }

// The cast gives null for another kind of card, which is answered with false just like a refused
// refill; the caller then needs a new card.
bool refillTask(QWidget *card, const TaskCardIn &in)
{
    auto *c = dynamic_cast<TaskCard *>(card);
    return c && c->refill(in);
}

QWidget *contentCard(const QJsonObject &item, std::function<void()> onTap) { return new ContentCard(item, std::move(onTap)); }

bool refillContent(QWidget *card, const QJsonObject &item, std::function<void()> onTap)
{
    auto *c = dynamic_cast<ContentCard *>(card);
    if (!c)
        return false;
    // The handler is moved only after the cast has succeeded.
    c->fill(item, std::move(onTap));
    return true;
}

QWidget *socialCard(const SocialCardIn &in) { return new SocialCard(in); }

bool refillSocial(QWidget *card, const SocialCardIn &in)
{
    auto *c = dynamic_cast<SocialCard *>(card);
    return c && c->refill(in);
}

} // namespace qm::todo
