#pragma once
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <utility>

class QWidget;

// Moving between pages: what screens, the kit and the frame's own parts call. The frame
// fills the navigator in once (`router::installNavigator`); without it nothing moves
// and it is logged.
namespace qm::navigation {

// A location split into its parts. The path keeps its percent-encoding; the query is
// decoded ("+" is a blank). A trailing "/" is dropped (except for "/" itself) and an
// empty path is "/"; a fragment is dropped.
struct Location {
    QString path;
    QString query; // without "?"; as given
    QList<std::pair<QString, QString>> queryItems;

    static Location parse(const QString &text);
    // path, then "?" and the query when there is one.
    QString text() const;
};

// Percent-decodes once; a "%" not followed by two hex digits stays as it is.
QString decodeComponent(const QString &text);
// Query decoding: "+" is a blank, then percent-decoding once.
QString decodeQueryComponent(const QString &text);

// What the frame does for each step. A context is the widget a step is made from: the
// router of its view tree acts (else the application's). `go` replaces the location,
// `push` opens a page over the context's and completes with the value it is closed with,
// `replace` closes the context's top page and opens the path in its place, `close` closes
// the page the widget stands on when it is the one shown (false when nothing closed),
// `canClose` says a page lies below the widget's page (its frame offers "back"), and
// `location` is where the context's router stands.
struct Navigator {
    std::function<void(const QString &path)> go = {};
    std::function<QCoro::Task<QVariant>(QWidget *context, const QString &path)> push = {};
    std::function<void(QWidget *context, const QString &path)> replace = {};
    std::function<bool(QWidget *page)> close = {};
    std::function<bool(const QWidget *page)> canClose = {};
    std::function<QString(const QWidget *context)> location = {};
};
void setNavigator(Navigator navigator);
const Navigator &navigator();

// Opens an in-app path: a tab root replaces the location (and gives a null value), any
// other path is pushed and gives the value its page is closed with.
QCoro::Task<QVariant> openForResult(QWidget *context, QString path);
// The same from a control, without waiting for the page's result.
void open(QWidget *context, const QString &path);
// Replaces the whole location with the path's pages (a branch of the tab shell included).
void go(const QString &path);
// Closes the context's top page and opens the path in its place (goes to it when nothing
// can close).
void replace(QWidget *context, const QString &path);
// Closes the page the widget stands on; goes to `fallback`, when there is one, if nothing
// closed.
void closePage(QWidget *page, const QString &fallback = QString());
// A page lies below the widget's page in its stack.
bool canClosePage(const QWidget *page);
// The location (path and query) the context's router stands on; "" without a router.
QString location(const QWidget *context);

} // namespace qm::navigation
