#pragma once
#include "core/i18n.h"
#include <QString>
#include <functional>

namespace qm {
class LocaleController;
}

namespace qm::ui {

// A text a component shows: fixed, or looked up again whenever the language changes
// (`Text::tr("common.retry")`), so a switch shows the new language without a rebuild.
class Text {
public:
    Text() = default;
    Text(const QString &text) : m_fixed(text) {}
    Text(const char *text) : m_fixed(QString::fromUtf8(text)) {}
    static Text tr(QString key, i18n::Params params = {})
    {
        Text t;
        t.m_fn = [key = std::move(key), params = std::move(params)] { return i18n::tr(key, params); };
        return t;
    }
    static Text of(std::function<QString()> fn)
    {
        Text t;
        t.m_fn = std::move(fn);
        return t;
    }

    QString str() const { return m_fn ? m_fn() : m_fixed; }
    bool isDynamic() const { return bool(m_fn); }

private:
    QString m_fixed;
    std::function<QString()> m_fn;
};

// Tells every widget that the language changed (Qt's LanguageChange event, which kit
// widgets answer by looking their texts up again).
void announceLanguageChange();
// Upper case by the current language's rules ("dijital" → "DİJİTAL" in Turkish); host
// names, domains, addresses and e-mail addresses in the text are not words of a language
// and are upper-cased without its rules ("quillmor.example" → "QUILLMOR.EXAMPLE").
QString displayUpper(const QString &text);
// Whether a word is a host name, domain, web address or e-mail address.
bool isAddressLike(const QString &word);
// The first user-perceived character (grapheme cluster): a flag, an emoji with its
// modifiers, a letter with its combining marks.
QString firstGrapheme(const QString &text);
// The first grapheme of each word (split at blanks), at most `count` of them, upper-cased
// by displayUpper.
QString initialsOf(const QString &text, int count);
// Announces every change of this controller's language; the language sheet switches the
// language through it.
void followLocale(LocaleController *controller);
LocaleController *followedLocale();

} // namespace qm::ui
