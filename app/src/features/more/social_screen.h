#pragma once
#include "core/api/json_rows.h"
#include "core/tone.h"
#include "ui/layout/app_screen.h"
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>

namespace qm {

namespace ui {
class LazyList;
}

// The organisation's Instagram and Facebook posts grouped by day, newest day first; a
// writer approves or cancels a post that waits for review.
class SocialScreen : public ui::AppScreen {
    Q_OBJECT
public:
    explicit SocialScreen(QWidget *parent = nullptr);

private:
    QPointer<ui::LazyList> m_list;
};

namespace social_screen {

struct DayGroup {
    QString key;      // "2026-03-02", or "" for posts without any date
    QList<int> posts; // their places in the reply, in its order
};

// The day of a post is the calendar date of its scheduled, else published, else created
// time as written (no conversion to local time). Groups by key, latest key first. Reads
// only the dates of the posts.
QList<DayGroup> groupByDay(const api::JsonRows &posts);
// POST "social/posts/{id}/{action}"; on success the posts and the counts reload.
QCoro::Task<> act(QString postId, QString action);

} // namespace social_screen

} // namespace qm
