/*
 * Builds the prompt for a plan task and the two boxes that follow it, one while the turn runs and
 * one for its answer. Nothing is kept here: the caller passes in the steps or the answer, and
 * through runningView() gets a pointer to the progress line, which it can update with the text
 * from runningText() without building a new box. Both boxes are drawn by Box and carry object
 * names by which they can be found.
 */
#include "features/todo/todo_assistant.h"
#include "core/api/models.h"
#include "core/i18n.h"
#include "ui/icon.h"
#include "ui/kit_widget.h"
#include "ui/layout/spinner.h"
#include "ui/markdown/markdown_text.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/icon_button.h"
#include "ui/primitives/rows.h"
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qm::todo {

namespace {

using ui::AppText;
using ui::Text;
using ui::TextVariant;

// A rounded box with a fill and a border from the theme around one child.
class Box : public ui::KitWidget {
public:
    // The colours come as functions of the theme and are asked for at each paint, so a repaint
    // after a theme change picks up the new ones. Adding the child to the layout makes this box
    // its parent and owner.
    Box(QWidget *child, std::function<QColor(const AppTheme &)> fill, std::function<QColor(const AppTheme &)> border)
        : m_fill(std::move(fill)), m_border(std::move(border))
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(10, 8, 10, 8);
        layout->addWidget(child);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &t = th();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(m_border(t), 1));
        p.setBrush(m_fill(t));
        // A pen 1 wide is centred on its path, so the path is moved in by half a pixel. In a box
        // 100 wide it runs from 0.5 to 99.5, and the border is not cut off at the edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }

private:
    std::function<QColor(const AppTheme &)> m_fill;
    std::function<QColor(const AppTheme &)> m_border;
};

} // namespace

QString instruction(const QJsonObject &json)
{
    const TaskItem task(json);
    QString text = QStringLiteral("Quillmor plan task for ") + task.site() + QStringLiteral(" (workspace \"") + task.workspace()
        + QStringLiteral("\", task id ") + models::js(json, QStringLiteral("id")) + QStringLiteral(", due ") + task.dueAt()
        + QStringLiteral("):\n") + models::js(json, QStringLiteral("title"));
    // A missing and an empty description are treated alike, so neither leaves an empty line after
    // the title.
    if (const auto description = task.description(); description && !description->isEmpty())
        text += QLatin1Char('\n') + *description;
    // The blank line sets the order apart from the task's own data. The tool is called by name in
    // the text, so this must stay in step with the name the assistant knows it by.
    text += QStringLiteral("\n\nDo what you can with the Quillmor tools (content, outreach, fixes, Pixel rules). Mark the task done "
                           "with complete_agent_task and a concrete note only if you actually did it; otherwise list exactly what "
                           "the owner must do.");
    return text;
}

QString runningText(const QStringList &steps)
{
    QString text = i18n::tr(QStringLiteral("fix.running"));
    // Only the latest step is shown: after "read" and "search" the line ends in " · search".
    // Before the first step it is the running text alone.
    if (!steps.isEmpty())
        text += QStringLiteral(" · ") + steps.last();
    return text;
}

QWidget *runningView(const QStringList &steps, QPointer<ui::AppText> *line)
{
    // `line` is written without a check, so the caller must pass a real pointer. The QPointer
    // becomes null when the label is deleted with its box, so a late update can test it first.
    auto *text = (new AppText(runningText(steps), TextVariant::body))->setSize(12.5)->setMaxLines(1);
    *line = text;
    auto *row = new ui::HRow({new ui::Spinner, text}, 8, ui::CrossAxis::center);
    row->setFill(text);
    auto *box = new Box(
        row, [](const AppTheme &t) { return ColorAlpha::op(t.primary, 0.08); },
        [](const AppTheme &t) { return ColorAlpha::op(t.primary, 0.30); });
    box->setObjectName(QStringLiteral("assistantRunning"));
    return box;
}

QWidget *resultView(const assistant_link::Answer &message, std::function<void()> onOpen, std::function<void()> onDismiss)
{
    // Copied out because the border's function below runs at paint time, when `message` may no
    // longer exist.
    const bool error = message.error;
    auto *icon = error ? new ui::IconView(ui::Icon("error_outline"), 16, &AppTheme::danger)
                       : new ui::IconView(ui::Icon("auto_fix_high"), 16, &AppTheme::primary);
    icon->setObjectName(error ? QStringLiteral("errorIcon") : QStringLiteral("answerIcon"));
    auto *title =
        (new AppText(Text::tr(QStringLiteral("fix.claudeAnswer")), TextVariant::label))->setWeight(ui::TextWeight::semibold)->setSize(12.5);
    auto *open =
        new ui::AppButton(Text::tr(QStringLiteral("fix.openInAssistant")), ui::ButtonVariant::ghost, ui::ButtonSize::sm, std::move(onOpen));
    auto *close =
        new ui::IconButton(ui::Icon("close"), 16, &AppTheme::textMuted, Text::tr(QStringLiteral("common.close")), std::move(onDismiss));
    close->setObjectName(QStringLiteral("dismiss"));
    auto *header = new ui::HRow({icon, title, open, close}, 8, ui::CrossAxis::center);
    header->setFill(title);
    auto *answer = new ui::MarkdownText(message.content, 14);
    auto *scroll = new QScrollArea;
    // The scroll area takes ownership of the answer and, being resizable, fits it to its own
    // width, so the text wraps and only vertical scrolling is needed.
    scroll->setWidget(answer);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // All three backgrounds are turned off so that the fill of the box shows through. The answer's
    // has to come after setWidget(), which turns it on.
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setAutoFillBackground(false);
    answer->setAutoFillBackground(false);
    // The height is measured for a width of 480, whatever the real width turns out to be. An
    // answer needing 120 there gets at least 120; one needing 700 gets 260 as both minimum and
    // maximum, and scrolls.
    scroll->setMaximumHeight(260);
    // As tall as the answer, up to 260.
    scroll->setMinimumHeight(std::min(260, answer->heightForWidth(480)));
    auto *box = new Box(
        new ui::VCol({header, scroll}, 6),
        [](const AppTheme &t) { return t.isDark ? ColorAlpha::op(QColor(Qt::white), 0.05) : QColor(Qt::white); },
        [error](const AppTheme &t) { return error ? ColorAlpha::op(t.danger, 0.5) : t.line; });
    box->setObjectName(QStringLiteral("assistantResult"));
    return box;
}

} // namespace qm::todo
