/*
 * Holds the push page's state and turns it into the JSON to send. fill() has to come before
 * body(): until then the events are empty and `enabled` is just its default of true. body() takes
 * the quiet-hour texts from its caller, so those kept by fill() do not reach it by themselves.
 */
#include "features/settings/push_form.h"
#include <QJsonArray>
#include <QRegularExpression>

namespace qm::settings {

namespace {

QJsonValue quietValue(const QString &text, bool checked)
{
    // With `checked`, "9:30" goes as null for want of a second digit; without it the same text
    // goes out unchanged.
    if (text.isEmpty() || (checked && !PushForm::isHhmm(text)))
        return QJsonValue(QJsonValue::Null);
    return text;
}

} // namespace

bool PushForm::isHhmm(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\d{2}:\\d{2}$"));
    return re.match(text).hasMatch();
}

bool PushForm::fill(const PushPrefs &prefs)
{
    if (m_filled)
        return false;
    m_filled = true;
    m_enabled = prefs.enabled();
    m_events = prefs.events();
    m_quietFrom = prefs.quietFrom().value_or(QString());
    m_quietTo = prefs.quietTo().value_or(QString());
    return true;
}

QStringList PushForm::withEvent(const QString &code, bool on) const
{
    QStringList next = m_events;
    if (!on)
        next.removeAll(code);
    else if (!next.contains(code))
        next.append(code);
    return next;
}

QJsonObject PushForm::body(const QString &quietFrom, const QString &quietTo, bool checkQuietHours) const
{
    QJsonObject body;
    body.insert(QStringLiteral("enabled"), m_enabled);
    body.insert(QStringLiteral("events"), QJsonArray::fromStringList(m_events));
    body.insert(QStringLiteral("quietFrom"), quietValue(quietFrom, checkQuietHours));
    body.insert(QStringLiteral("quietTo"), quietValue(quietTo, checkQuietHours));
    return body;
}

} // namespace qm::settings
