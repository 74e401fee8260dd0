/*
 * Shows the title and one muted "name: value" line for each argument, and keeps the arguments for
 * later lookup.
 */
#include "app/placeholder_page.h"
#include "ui/layout/app_screen.h"
#include "ui/primitives/app_text.h"

namespace qm {

// The base class is initialised before the members, so titleKey is read there before it is moved.
PlaceholderPage::PlaceholderPage(QString titleKey, Args args, QWidget *parent, bool modal)
    : ui::AppScreen({.title = ui::Text::tr(titleKey), .modal = modal}, {}, parent), m_titleKey(std::move(titleKey)), m_args(std::move(args))
{
    setObjectName(QStringLiteral("PlaceholderPage"));
    for (const auto &[name, value] : std::as_const(m_args)) {
        auto *line = new ui::AppText(name + QStringLiteral(": ") + value, ui::TextVariant::body);
        line->setMuted();
        line->setObjectName(QStringLiteral("arg.") + name);
        addChild(line);
    }
}

QString PlaceholderPage::arg(const QString &name) const
{
    // The first entry wins when a name occurs twice.
    for (const auto &[key, value] : m_args) {
        if (key == name)
            return value;
    }
    return {};
}

} // namespace qm
