/*
 * Lists the app's releases as cards and reads them again on a pull to refresh. The screen hands
 * releaseList to a CellBody bound to the releases provider; releaseList makes one card per entry
 * and treats the first as the latest. Each card picks its notes through releaseNotesFor, and its
 * texts are given as functions so that a change of language can work them out anew.
 */
#include "features/settings/releases_screen.h"
#include "core/app_version.h"
#include "core/async.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/links.h"
#include "features/shared/cell_body.h"
#include "features/shared/screen_actions.h"
#include "ui/fonts.h"
#include "ui/kit_widget.h"
#include "ui/layout/skeleton.h"
#include "ui/primitives/app_badge.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include "ui/primitives/rows.h"
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace qm {

namespace {

QCoro::Task<> refreshReleases()
{
    // The update check is only marked stale here; the coroutine waits for the release list alone.
    providers::appContainer->invalidate(updater::updateProvider);
    co_await providers::appContainer->refresh(updater::releasesProvider);
}

// The version in the monospaced face, bold, 15 px, in the text colour (as written, not in capitals).
class VersionLabel : public ui::KitWidget {
public:
    // The fixed policy holds the label at its hint, so the free width of the row goes to the
    // spacer beside it.
    explicit VersionLabel(QString text) : m_text(std::move(text)) { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }
    QString shownText() const { return m_text; }
    QSize sizeHint() const override
    {
        const QFontMetricsF m(font15());
        // Rounded up, with one pixel to spare, so that the last glyph is not cut: an advance of
        // 41.2 gives a width of 43.
        return QSize(int(std::ceil(m.horizontalAdvance(m_text))) + 1, int(std::ceil(m.height())));
    }
    // The text is painted by hand, so a screen reader learns of it only through this role and the
    // text below.
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleText() const override { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setFont(font15());
        p.setPen(th().text);
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }

private:
    static QFont font15() { return ui::fonts::font(ui::fonts::monoFamily(), 15, 700); }
    QString m_text;
};

QWidget *releaseCard(const ReleaseNote &release, bool latest)
{
    auto *version = new VersionLabel(QStringLiteral("v") + release.version);
    QList<QWidget *> head{version};
    // The two badges are independent: a card can carry both, one or none.
    if (latest)
        head << new ui::AppBadge(ui::Text::tr(QStringLiteral("releases.latest")), Tone::success);
    // Compared as plain text, so "1.2" and "1.2.0" would count as different versions.
    if (release.version == main::appVersion())
        head << new ui::AppBadge(ui::Text::tr(QStringLiteral("releases.installed")), Tone::brand);
    auto *row = new ui::HRow(head, 8, ui::CrossAxis::center);
    // An empty widget takes up the free width and pushes the date to the far end of the row.
    auto *spacer = new QWidget;
    row->addChild(spacer);
    row->setFill(spacer);
    if (!release.date.isEmpty()) {
        const QString date = release.date;
        row->addChild((new ui::AppText(ui::Text::of([date] { return format::fmtDate(date); }), ui::TextVariant::caption))->setMuted());
    }
    QList<QWidget *> parts{row};
    // The text function below runs again after this call has returned, so it needs its own copy of
    // the release.
    const ReleaseNote copy = release;
    // Whether there is a notes paragraph is settled when the card is built. An empty text counts
    // as no notes.
    if (const auto text = settings::releaseNotesFor(release, I18n::current()); text && !text->isEmpty()) {
        // Looked up again in the language of the moment; a release without notes for that one,
        // English or Turkish then shows an empty text.
        parts << (new ui::AppText(ui::Text::of([copy] { return settings::releaseNotesFor(copy, I18n::current()).value_or(QString()); }),
                                  ui::TextVariant::body))
                     ->setMuted()
                     ->setSize(13.5);
    }
    // Older releases get no button, even when they have an address.
    if (latest && release.url) {
        const QString url = *release.url;
        auto *download =
            new ui::AppButton(ui::Text::tr(QStringLiteral("releases.download")), ui::ButtonVariant::secondary, ui::ButtonSize::sm,
                              [url] { async::detach(links::openExternal(url), QStringLiteral("settings")); });
        download->setIcon(ui::Icon("download"));
        parts << new ui::HRow({download}, 0);
    }
    return ui::GlassCard::column(parts);
}

QWidget *releaseList(const QList<ReleaseNote> &releases)
{
    QList<QWidget *> cards;
    for (qsizetype i = 0; i < releases.size(); ++i)
        cards << releaseCard(releases[i], i == 0);
    if (releases.isEmpty())
        cards << (new ui::AppText(ui::Text::tr(QStringLiteral("releases.empty")), ui::TextVariant::body))->setMuted();
    return new ui::VCol(cards, 16);
}

} // namespace

namespace settings {
std::optional<QString> releaseNotesFor(const ReleaseNote &release, const QString &code)
{
    // The first language that has an entry wins, even if its text is empty. With "de" asked for
    // and notes in "en" and "tr", the English ones are returned.
    for (const QString &c : {code, QStringLiteral("en"), QStringLiteral("tr")})
        if (release.notes.contains(c))
            return release.notes.value(c);
    return std::nullopt;
}
} // namespace settings

ReleasesScreen::ReleasesScreen(QWidget *parent)
    : ui::AppScreen({.title = ui::Text::tr(QStringLiteral("releases.title")),
                     .onRefresh = [] { async::detach(refreshReleases(), QStringLiteral("settings")); }},
                    {}, parent)
{
    // The builder is passed as a function, as the cards can be made only once the provider has a
    // list.
    addChild(new screens::CellBody<QList<ReleaseNote>>(updater::releasesProvider, releaseList, [] { return new ui::SkeletonList(4, 90); }));
}

} // namespace qm
