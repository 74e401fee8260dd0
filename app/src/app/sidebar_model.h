#pragma once
#include "core/api/json_rows.h"
#include "core/auth/auth_state.h"
#include "core/tone.h"
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// What the desktop sidebar lists, computed from the path and the loaded data, so that the
// frame's widgets only draw it.
namespace qm::desktop_frame {

// The site and its section that a path shows: "^/sites/([^/]+)(?:/([^/?]+))?". The
// new-site form is no site.
struct Selection {
    std::optional<QString> siteId;
    std::optional<QString> section;
};
Selection selectionOf(const QString &path);

// The sites the sidebar lists: sorted by lower-cased name, the open site moved to the
// front when it is not among the first six, then the first six.
QList<QJsonObject> shownSites(const api::JsonRows &sites, const std::optional<QString> &selectedId);

struct SideEntry {
    enum class Kind { item, heading };
    enum class Nav { none, go, push };

    Kind kind = Kind::item;
    // A stable name of the entry ("overview", "site:<id>", "section:geo", "moreSites" …).
    QString name;
    QString icon; // Material ligature; empty for none
    std::optional<Tone> tone;
    QString label;
    qint64 badge = 0;
    bool selected = false;
    bool accent = false;
    bool sub = false;
    bool bold = false;
    Nav nav = Nav::none;
    QString target;

    bool operator==(const SideEntry &) const = default;
};

// Which organisation a cell's value was loaded for. The sidebar shows a cell's previous
// value while it reloads within one organisation; across a change of organisation it shows
// its loading state until the new organisation's value came.
class LoadedFor {
public:
    // The cell told a value while `org` was current; `settled`: loaded, not a reload's
    // previous value nor a failure's.
    void heard(bool settled, const QString &org)
    {
        if (settled)
            m_org = org;
    }
    bool belongsTo(const QString &org) const { return m_org && *m_org == org; }

private:
    std::optional<QString> m_org;
};

// The organisation a session's data is loaded for: its "id", "-" without one.
QString orgKey(const AuthState &auth);

// The list between the organisation header and the update card. Labels are translated.
QList<SideEntry> entries(const QString &path, const QJsonObject &me, const api::JsonRows &sites, bool canWrite);

// The header's label: the current organisation's name, else "Quillmor".
QString orgLabel(const AuthState &auth);
// The user row: the user's name when the user map has one (even empty), else the e-mail.
QString userName(const AuthState &auth);
// The first character of the trimmed name in upper case, or "?".
QString avatarLetter(const QString &name);
// The plan's label and "v" + version, joined by " · "; the plan left out when empty.
QString userCaption(const QString &plan, const QString &version);
// A counter as shown in a pill: the number up to 99, else "99+".
QString badgeText(qint64 count);

} // namespace qm::desktop_frame
