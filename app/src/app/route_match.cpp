#include "app/route_match.h"
#include "core/hex_digit.h"

namespace qm::router {

QString decodeComponent(const QString &text)
{
    if (!text.contains(QLatin1Char('%')))
        return text;
    const QByteArray in = text.toUtf8();
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '%' && i + 2 < in.size()) {
            const int hi = hexDigitValue(in[i + 1]);
            const int lo = hexDigitValue(in[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.append(char(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.append(in[i]);
    }
    return QString::fromUtf8(out);
}

QString decodeQueryComponent(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('+'), QLatin1Char(' '));
    return decodeComponent(t);
}

Location Location::parse(const QString &text)
{
    QString rest = text.trimmed();
    if (const qsizetype hash = rest.indexOf(QLatin1Char('#')); hash >= 0)
        rest.truncate(hash);
    Location loc;
    if (const qsizetype q = rest.indexOf(QLatin1Char('?')); q >= 0) {
        loc.query = rest.mid(q + 1);
        rest.truncate(q);
    }
    if (!rest.startsWith(QLatin1Char('/')))
        rest.prepend(QLatin1Char('/'));
    while (rest.size() > 1 && rest.endsWith(QLatin1Char('/')))
        rest.chop(1);
    loc.path = rest;
    for (const QString &item : loc.query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? item : item.left(eq);
        const QString value = eq < 0 ? QString() : item.mid(eq + 1);
        loc.queryItems.append({decodeQueryComponent(key), decodeQueryComponent(value)});
    }
    return loc;
}

QString Location::text() const
{
    return query.isEmpty() ? path : path + QLatin1Char('?') + query;
}

std::optional<QString> RouteMatch::queryValue(const QString &name) const
{
    std::optional<QString> found;
    for (const auto &[key, value] : queryItems) {
        if (key == name)
            found = value;
    }
    return found;
}

QString RouteMatch::query(const QString &name) const { return queryValue(name).value_or(QString()); }

} // namespace qm::router
