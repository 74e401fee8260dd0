#pragma once
// What the screen tests read off a shown page: the shown widgets of a kind, texts,
// buttons by label, badges, list rows by title. Header-only: only tests that link the
// app's code include it.
#include "demo_account.h"
#include "task_wait.h"
#include "ui/layout/app_list_item.h"
#include "ui/primitives/app_badge.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"
#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <utility>

namespace qmtest {

namespace detail {

template <class T>
QList<T *> shownNow(const QWidget *w)
{
    QList<T *> out;
    for (T *c : w->findChildren<T *>())
        if (c->isVisibleTo(w->window()))
            out << c;
    return out;
}

inline QStringList textsNow(const QWidget *w)
{
    QStringList out;
    for (const auto *t : shownNow<qm::ui::AppText>(w))
        out << t->shownText();
    return out;
}

} // namespace detail

// The shown widgets of that kind below `w`, in tree order (a rebuilt view's old children
// linger hidden until deleted). Every reader here settles first, so a widget one read gave
// may be gone after the next read (a list refilled by a reply deletes its rows): to go over
// the widgets of a read and their texts, take them in one read with textsByCard. When the
// settle deleted `w` itself (a card found before the call), nothing of it shows.
template <class T>
QList<T *> shown(const QWidget *w)
{
    const QPointer<const QWidget> alive(w);
    settle();
    if (!alive)
        return {};
    return detail::shownNow<T>(w);
}

// Every shown text of AppTexts below the widget, in tree order.
inline QStringList textsIn(const QWidget *w)
{
    const QPointer<const QWidget> alive(w);
    settle();
    if (!alive)
        return {};
    return detail::textsNow(w);
}

// Each shown widget of that kind below `w` with its shown texts, in one read.
template <class T>
QList<std::pair<T *, QStringList>> textsByCard(const QWidget *w)
{
    QList<std::pair<T *, QStringList>> out;
    for (T *c : shown<T>(w))
        out.append({c, detail::textsNow(c)});
    return out;
}

inline bool showsText(const QWidget *w, const QString &text) { return textsIn(w).contains(text); }

inline QList<qm::ui::AppButton *> buttonsLabelled(const QWidget *w, const QString &label)
{
    QList<qm::ui::AppButton *> out;
    for (auto *b : shown<qm::ui::AppButton>(w))
        if (b->label() == label)
            out << b;
    return out;
}

inline qm::ui::AppButton *buttonLabelled(const QWidget *w, const QString &label) { return buttonsLabelled(w, label).value(0); }

inline QStringList badgeTexts(const QWidget *w)
{
    QStringList out;
    for (const auto *b : shown<qm::ui::AppBadge>(w))
        out << b->shownText();
    return out;
}

// The page may be rebuilding: the new rows show at the next turns of the event loop.
inline qm::ui::AppListItem *rowTitled(const QWidget *w, const QString &title)
{
    qm::ui::AppListItem *found = nullptr;
    const bool seen = spinUntil(
        [&] {
            for (auto *r : shown<qm::ui::AppListItem>(w))
                if (r->titleText() == title)
                    return (found = r) != nullptr;
            return false;
        },
        1000);
    return seen ? found : nullptr;
}

} // namespace qmtest
