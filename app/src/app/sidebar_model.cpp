/*
 * Turns the current path, the account data and the site list into the flat list of rows the
 * sidebar draws, and the session into its header and user texts. entries() drives the list: it
 * reads the open site and section from the path, has shownSites() pick the sites, and puts the
 * section rows directly after the open site's row. The order of the appended rows is the order on
 * screen. The only state kept between calls is the memoised site order inside shownSites().
 */
#include "app/sidebar_model.h"
#include "core/api/models_account.h"
#include "core/api/models_site.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/links.h"
#include "core/list_memo.h"
#include "ui/language.h"
#include <QHash>
#include <algorithm>
#include <numeric>

namespace qm::desktop_frame {

namespace {

bool isOrBelow(const QString &path, const char *root)
{
    const QString r = QString::fromLatin1(root);
    return path == r || path.startsWith(r + QLatin1Char('/'));
}

// The segment serves three times: as the end of the target path, in the row's name, and in the
// comparison with the section read from the path.
struct Section {
    const char *segment;
    const char *labelKey;
};
// The pages of one site, in the order the sidebar lists them.
constexpr Section kSections[] = {
    {"keywords", "keywords.title"},       {"traffic", "traffic.title"}, {"content", "content.title"},   {"backlinks", "backlinks.title"},
    {"competitors", "competitors.title"}, {"geo", "geo.title"},         {"monitors", "monitors.title"}, {"local", "local.title"},
};

// Fills only what the rows have in common; tone, accent, sub and bold keep their defaults until
// the caller sets them on the result.
SideEntry item(const char *name, const char *icon, const QString &label, bool selected, SideEntry::Nav nav, const QString &target,
               qint64 badge = 0)
{
    SideEntry e;
    e.name = QString::fromLatin1(name);
    e.icon = QString::fromLatin1(icon);
    e.label = label;
    e.selected = selected;
    e.nav = nav;
    e.target = target;
    e.badge = badge;
    return e;
}

// Named after the untranslated key, so the name stays the same when the language changes. It keeps
// Nav::none and an empty target, having nowhere to lead.
SideEntry heading(const char *key)
{
    SideEntry e;
    e.kind = SideEntry::Kind::heading;
    e.name = QStringLiteral("heading:") + QString::fromLatin1(key);
    e.label = i18n::tr(QString::fromLatin1(key));
    return e;
}

} // namespace

// For "/sites/42/geo?x" the id ends at index 9 and the section scan runs from 10 to the "?" at 13,
// giving "42" and "geo". "/sites/42" and "/sites/42/" give the id alone, and "/sites/" gives
// neither.
Selection selectionOf(const QString &path)
{
    // "/sites/<id>" and, after it, "/<section>" (up to a query).
    static const QLatin1String prefix("/sites/");
    Selection s;
    if (!path.startsWith(prefix))
        return s;
    qsizetype idEnd = path.indexOf(QLatin1Char('/'), prefix.size());
    if (idEnd < 0)
        idEnd = path.size();
    if (idEnd == prefix.size())
        return s;
    const QString id = path.mid(prefix.size(), idEnd - prefix.size());
    if (id != QLatin1String("new"))
        s.siteId = id;
    qsizetype sectionEnd = idEnd + 1;
    while (sectionEnd < path.size() && path.at(sectionEnd) != QLatin1Char('/') && path.at(sectionEnd) != QLatin1Char('?'))
        ++sectionEnd;
    // Without a slash after the id, idEnd equals the path's size and sectionEnd lies one past it,
    // so the first test has to hold before mid() is used. The second turns away an empty section.
    if (idEnd < path.size() && sectionEnd > idEnd + 1)
        s.section = path.mid(idEnd + 1, sectionEnd - idEnd - 1);
    return s;
}

namespace {

// The first six sites by lower-cased name (ties in list order) and where each id stands.
// A frame is built anew on each navigation, so the order is worked out once per site list.
struct SiteOrder {
    // Positions in the site list, not ids: they mean something only together with the list they
    // were computed from.
    QList<qsizetype> firstSix;
    QHash<QString, qsizetype> byId;
};

// From the members the reply's scan indexed: no site is decoded for it.
SiteOrder siteOrderFor(const api::JsonRows &sites)
{
    SiteOrder next;
    QList<QString> keys;
    keys.reserve(sites.size());
    next.byId.reserve(sites.size());
    for (int i = 0; i < sites.size(); ++i) {
        // Lower-cased once per site here, rather than at each comparison of the sort.
        keys << sites.firstText(i, {QLatin1String("name")}).toLower();
        const QString id = sites.firstText(i, {QLatin1String("id")});
        // On a repeated id the first position stays; a plain insert would let the last one replace
        // it.
        if (!next.byId.contains(id))
            next.byId.insert(id, i);
    }
    QList<qsizetype> order(sites.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    // With fewer than six sites the range ends at the list's own end, so three sites give three
    // positions.
    const auto top = order.begin() + std::min<qsizetype>(6, order.size());
    // Only the leading positions get sorted. partial_sort is not stable, so equal names are told
    // apart by their index, which keeps them in list order.
    std::partial_sort(order.begin(), top, order.end(), [&keys](qsizetype a, qsizetype b) {
        const int c = keys[a].compare(keys[b]);
        return c < 0 || (c == 0 && a < b);
    });
    next.firstSix = QList<qsizetype>(order.begin(), top);
    return next;
}

} // namespace

QList<QJsonObject> shownSites(const api::JsonRows &sites, const std::optional<QString> &selectedId)
{
    static ListMemo<api::JsonRows, SiteOrder> memo;
    const SiteOrder &order = memo.of(sites, siteOrderFor);
    // A copy, because the open site may be put in front below and the memoised order must stay as
    // it was for the next call.
    QList<qsizetype> shown = order.firstSix;
    if (selectedId) {
        const auto at = order.byId.constFind(*selectedId);
        // Compares ids rather than positions, so a site listed twice counts as shown whichever of
        // its rows is among the six.
        const bool amongShown = std::any_of(shown.cbegin(), shown.cend(),
                                            [&](qsizetype i) { return sites.firstText(int(i), {QLatin1String("id")}) == *selectedId; });
        // An id the list does not hold changes nothing. Otherwise, with the open site at 12, [4,
        // 0, 7, 2, 9, 1] becomes [12, 4, 0, 7, 2, 9]: the last of the six gives way.
        if (at != order.byId.cend() && !amongShown) {
            shown.prepend(*at);
            shown.resize(std::min<qsizetype>(6, shown.size()));
        }
    }
    QList<QJsonObject> out;
    out.reserve(shown.size());
    // Whole site objects are fetched only here, for at most six rows, however long the list is.
    for (qsizetype i : std::as_const(shown))
        out << sites.at(int(i));
    return out;
}

// canWrite decides only about the row for adding a site; the other rows do not depend on it.
QList<SideEntry> entries(const QString &path, const QJsonObject &me, const api::JsonRows &sites, bool canWrite)
{
    using Nav = SideEntry::Nav;
    const Me counts(me);
    QList<SideEntry> out;
    out << item("overview", "dashboard", i18n::tr(QStringLiteral("tabs.overview")), path == QLatin1String("/"), Nav::go,
                QStringLiteral("/"));
    SideEntry assistant = item("assistant", "", i18n::tr(QStringLiteral("assistant.brand")), isOrBelow(path, "/assistant"), Nav::go,
                               QStringLiteral("/assistant"));
    assistant.accent = true;
    out << assistant;
    out << item("todo", "task_alt", i18n::tr(QStringLiteral("tabs.todo")), isOrBelow(path, "/todo"), Nav::go, QStringLiteral("/todo"),
                counts.pending().total());
    out << item("notifications", "notifications", i18n::tr(QStringLiteral("tabs.notifications")), isOrBelow(path, "/notifications"),
                Nav::go, QStringLiteral("/notifications"), counts.unread());

    out << heading("tabs.sites");
    // Compared for equality, unlike most rows, so that this one is not selected as well while a
    // single site below "/sites" is open.
    out << item("allSites", "public", i18n::tr(QStringLiteral("desktop.nav.allSites")), path == QLatin1String("/sites"), Nav::go,
                QStringLiteral("/sites"));
    const Selection sel = selectionOf(path);
    for (const QJsonObject &site : shownSites(sites, sel.siteId)) {
        const SiteListItem s(site);
        const bool open = sel.siteId && *sel.siteId == s.id();
        // The site's row is selected only on the site's own page. On a section page the section's
        // row takes the selection and the site stays bold. A site without a name shows its domain.
        SideEntry e = item("", "", s.name().isEmpty() ? s.domain() : s.name(), open && !sel.section, Nav::push, Routes::site(s.id()));
        // Set afterwards because item() takes fixed Latin-1 names, while this one carries the
        // site's id.
        e.name = QStringLiteral("site:") + s.id();
        e.tone = format::scoreTone(s.healthScore());
        e.bold = open;
        out << e;
        if (!open)
            continue;
        for (const Section &section : kSections) {
            const QString segment = QString::fromLatin1(section.segment);
            // The competitors page also needs the domain, so its target comes from Routes; the
            // other sections are just the segment after the site's path.
            const QString target = segment == QLatin1String("competitors")
                ? Routes::competitors(s.id(), s.domain())
                : QStringLiteral("/sites/") + s.id() + QLatin1Char('/') + segment;
            SideEntry sub =
                item("", "", i18n::tr(QString::fromLatin1(section.labelKey)), sel.section && *sel.section == segment, Nav::push, target);
            sub.name = QStringLiteral("section:") + segment;
            sub.sub = true;
            out << sub;
        }
    }
    // The 6 must match the limit in shownSites(), or the count would be off: nine sites give "3"
    // here.
    if (sites.size() > 6) {
        SideEntry more =
            item("moreSites", "", i18n::tr(QStringLiteral("desktop.nav.moreSites"), {{QStringLiteral("n"), qlonglong(sites.size() - 6)}}),
                 false, Nav::go, QStringLiteral("/sites"));
        more.sub = true;
        out << more;
    }
    if (canWrite)
        out << item("addSite", "add", i18n::tr(QStringLiteral("sites.add")), isOrBelow(path, "/sites/new"), Nav::push,
                    QStringLiteral("/sites/new"));

    out << heading("desktop.nav.growth");
    out << item("leads", "call", i18n::tr(QStringLiteral("leads.title")), isOrBelow(path, "/leads"), Nav::push, QStringLiteral("/leads"));
    out << item("reports", "description", i18n::tr(QStringLiteral("reports.title")), isOrBelow(path, "/reports"), Nav::push,
                QStringLiteral("/reports"));
    out << item("social", "share", i18n::tr(QStringLiteral("social.title")), isOrBelow(path, "/social"), Nav::push,
                QStringLiteral("/social"));

    out << heading("desktop.nav.account");
    out << item("connect", "cable", i18n::tr(QStringLiteral("connect.title")), isOrBelow(path, "/connect"), Nav::go,
                QStringLiteral("/connect"));
    out << item("members", "group", i18n::tr(QStringLiteral("members.title")), isOrBelow(path, "/members"), Nav::push,
                QStringLiteral("/members"));
    out << item("billing", "credit_card", i18n::tr(QStringLiteral("billing.title")), isOrBelow(path, "/billing"), Nav::push,
                QStringLiteral("/billing"));
    out << item("settings", "settings", i18n::tr(QStringLiteral("settings.title")), isOrBelow(path, "/settings"), Nav::push,
                QStringLiteral("/settings"));
    return out;
}

// The "-" gives a session without an organisation a key of its own, so it can be compared like any
// other.
QString orgKey(const AuthState &auth) { return auth.org ? OrgSummary(*auth.org).id() : QStringLiteral("-"); }

QString orgLabel(const AuthState &auth)
{
    if (!auth.org)
        return QStringLiteral("Quillmor");
    return OrgSummary(*auth.org).name();
}

QString userName(const AuthState &auth)
{
    if (!auth.user)
        return QString();
    const MeUser user(*auth.user);
    // Tests whether a name is present, not whether it has text, so an empty name is returned and
    // does not fall back to the e-mail.
    if (const auto name = user.name())
        return *name;
    return user.email();
}

QString avatarLetter(const QString &name)
{
    const QString t = name.trimmed();
    if (t.isEmpty())
        return QStringLiteral("?");
    // Takes a whole grapheme rather than one QChar, so a letter with a combining accent or a
    // surrogate pair is not cut apart.
    return ui::displayUpper(ui::firstGrapheme(t));
}

QString userCaption(const QString &plan, const QString &version)
{
    const QString v = QStringLiteral("v") + version;
    if (plan.isEmpty())
        return v;
    const QString key = QStringLiteral("desktop.plans.") + plan;
    // A plan without a translation is shown by its raw name, so a new plan still appears before it
    // has a label.
    const QString label = I18n::has(key) ? i18n::tr(key) : plan;
    return label + QStringLiteral(" · ") + v;
}

// The limit itself is still written out: 99 gives "99" and 100 gives "99+". The drawn pill and the
// accessible text both use this.
QString badgeText(qint64 count) { return count > 99 ? QStringLiteral("99+") : QString::number(count); }

} // namespace qm::desktop_frame
