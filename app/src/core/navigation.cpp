/*
 * Sends requests to move between pages to one process-wide set of callbacks, and splits location
 * texts into path and query. The navigation functions fetch the installed Navigator when they are
 * called and test the callback they need, so an empty Navigator gives at most a warning and an
 * empty answer. setNavigator therefore has to run before a move can have an effect. Parsing uses
 * none of this state: it cuts the raw text first and decodes the query's parts afterwards.
 */
#include "core/navigation.h"
#include "core/async.h"
#include "core/hex_digit.h"
#include "core/links.h"
#include "core/logging.h"
#include <QDebug>

namespace qm::navigation {

namespace {

Navigator &currentNavigator()
{
    // Built on first use with empty callbacks, so a lookup before setNavigator is valid.
    static Navigator n;
    return n;
}

void warnNoRouter(const QString &path) { logging::warning(lcLinks()) << "[links] no router to open" << path; }

// Takes the path by value: open() detaches this coroutine, which can outlive the caller's string.
QCoro::Task<> openIgnoringResult(QWidget *context, QString path)
{
    // The context is only read before the first suspension.
    co_await openForResult(context, std::move(path));
}

} // namespace

QString decodeComponent(const QString &text)
{
    if (!text.contains(QLatin1Char('%')))
        return text;
    const QByteArray in = text.toUtf8();
    // Bytes are gathered first and read as UTF-8 at the end, because one character can span
    // several escapes: "%C3%A9" is two bytes but one letter.
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        // Both digits must exist: in "%4" the index i + 2 equals the size, so the "%" is copied as
        // it is.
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
    // Must come before percent-decoding, or a "+" made from "%2B" would become a blank too.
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
    // Splits the raw query and decodes each part later, so "%26" and "%3D" inside a value do not
    // act as separators.
    for (const QString &item : loc.query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? item : item.left(eq);
        // Only the first "=" separates: "a=b=c" gives "a" and "b=c". Without one, the value is a
        // null string.
        const QString value = eq < 0 ? QString() : item.mid(eq + 1);
        loc.queryItems.append({decodeQueryComponent(key), decodeQueryComponent(value)});
    }
    return loc;
}

QString Location::text() const { return query.isEmpty() ? path : path + QLatin1Char('?') + query; }

void setNavigator(Navigator navigator) { currentNavigator() = std::move(navigator); }
const Navigator &navigator() { return currentNavigator(); }

QCoro::Task<QVariant> openForResult(QWidget *context, QString path)
{
    const Navigator &nav = navigator();
    if (links::isTabRoot(path)) {
        if (nav.go)
            nav.go(path);
        else
            warnNoRouter(path);
        co_return QVariant();
    }
    if (!nav.push) {
        warnNoRouter(path);
        co_return QVariant();
    }
    // The path is this coroutine's own copy, so the reference handed to push stays valid until the
    // pushed page completes.
    co_return co_await nav.push(context, path);
}

void open(QWidget *context, const QString &path) { async::detach(openIgnoringResult(context, path), QStringLiteral("screens")); }

void go(const QString &path)
{
    if (const auto &go = navigator().go)
        go(path);
    else
        warnNoRouter(path);
}

void replace(QWidget *context, const QString &path)
{
    if (const auto &replace = navigator().replace)
        replace(context, path);
    else
        warnNoRouter(path);
}

void closePage(QWidget *page, const QString &fallback)
{
    const auto &close = navigator().close;
    if (!close) {
        if (!fallback.isEmpty())
            warnNoRouter(fallback);
    } else if (!close(page) && !fallback.isEmpty()) {
        go(fallback);
    }
}

bool canClosePage(const QWidget *page)
{
    const auto &canClose = navigator().canClose;
    return canClose && canClose(page);
}

QString location(const QWidget *context)
{
    const auto &location = navigator().location;
    return location ? location(context) : QString();
}

} // namespace qm::navigation
