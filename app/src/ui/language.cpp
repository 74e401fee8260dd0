#include "ui/language.h"
#include "core/format.h"
#include <QCoreApplication>
#include <QEvent>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace qm::ui {

bool isAddressLike(const QString &word)
{
    // An optional scheme, labels joined by dots (the last one a letter's), then port or
    // path; or a mailbox at such a domain. Letters of any script: hosts may be IDNs.
    static const QRegularExpression re(
        QStringLiteral(R"re(^(?:[a-z][a-z0-9+.-]*://)?(?:[\w.+-]+@)?[\w-]+(?:\.[\w-]+)*\.[^\W\d_][\w-]*\.?(?::\d+)?(?:[/?#]\S*)?$)re"),
        QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::CaseInsensitiveOption);
    return re.match(word).hasMatch();
}

QString displayUpper(const QString &text)
{
    const QLocale locale(format::intlLocale());
    QString out;
    out.reserve(text.size());
    // Words and the blanks between them, in order; punctuation around a word stays with it
    // but does not keep an address from being recognised.
    static const QRegularExpression words(QStringLiteral(R"re(\S+|\s+)re"));
    static const QRegularExpression edges(QStringLiteral(R"re(^([("'«“‘\[]*)(.*?)([)"'»”’\],;:!?]*)$)re"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    auto it = words.globalMatch(text);
    while (it.hasNext()) {
        const QString piece = it.next().captured();
        const auto parts = edges.match(piece);
        if (!piece.at(0).isSpace() && parts.hasMatch() && isAddressLike(parts.captured(2)))
            out += locale.toUpper(parts.captured(1)) + parts.captured(2).toUpper() + locale.toUpper(parts.captured(3));
        else
            out += locale.toUpper(piece);
    }
    return out;
}

QString firstGrapheme(const QString &text)
{
    if (text.isEmpty())
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    return text.left(end > 0 ? end : text.size());
}

QString initialsOf(const QString &text, int count)
{
    QString out;
    int taken = 0;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (taken == count)
            break;
        out += firstGrapheme(word);
        ++taken;
    }
    return displayUpper(out);
}

void announceLanguageChange()
{
    if (!QCoreApplication::instance())
        return;
    QEvent ev(QEvent::LanguageChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &ev);
}

namespace {
QPointer<LocaleController> &followed()
{
    static QPointer<LocaleController> c;
    return c;
}
} // namespace

LocaleController *followedLocale() { return followed(); }

void followLocale(LocaleController *controller)
{
    if (!controller || followed() == controller)
        return;
    followed() = controller;
    QObject::connect(controller, &LocaleController::changed, controller, [] { announceLanguageChange(); });
}

} // namespace qm::ui
