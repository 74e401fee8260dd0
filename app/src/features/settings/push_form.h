#pragma once
#include "core/api/models_account.h"
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace qm::settings {

// The push page's form: the service's choices, copied in once, then the events as the
// switches set them. The quiet-hour texts live in the page's fields; the form gets them
// when it writes the body to send.
class PushForm {
public:
    // Two digits, a colon, two digits; the form only (25:99 passes).
    static bool isHhmm(const QString &text);

    // Copies the service's choices in the first time; later calls change nothing (a refetch
    // must not undo what the user changed meanwhile). True when it filled the form.
    bool fill(const PushPrefs &prefs);
    bool filled() const { return m_filled; }

    bool enabled() const { return m_enabled; }
    const QStringList &events() const { return m_events; }
    // The quiet hours as the service had them when the form was filled ("" for none).
    const QString &quietFrom() const { return m_quietFrom; }
    const QString &quietTo() const { return m_quietTo; }

    void setEvents(QStringList events) { m_events = std::move(events); }
    // The events with one code switched on (added at the end) or off.
    QStringList withEvent(const QString &code, bool on) const;

    // The PUT body for the quiet-hour texts as typed: an empty text goes as null, and with
    // `checkQuietHours` so does one that is not HH:MM.
    QJsonObject body(const QString &quietFrom, const QString &quietTo, bool checkQuietHours) const;

private:
    bool m_filled = false;
    bool m_enabled = true;
    QStringList m_events;
    QString m_quietFrom;
    QString m_quietTo;
};

} // namespace qm::settings
