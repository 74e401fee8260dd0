#pragma once
#include "core/api/json_rows.h"
#include "core/tone.h"
#include "ui/layout/app_screen.h"
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <optional>
#include <string_view>
#include <vector>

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

// The posts by day, latest day first. A day is a run over one list of the posts' places
// and a view of its key in the reply: nothing is made per day until it is asked for.
class DayGroups {
public:
    // The day of a post is the calendar date of its scheduled, else published, else created
    // time as written (no conversion to local time). Reads only the dates of the posts.
    explicit DayGroups(const api::JsonRows &posts);

    int size() const { return int(m_groups.size()); }
    bool isEmpty() const { return m_groups.empty(); }
    // "2026-03-02", or "" for posts without any date.
    QString key(int group) const;
    int postCount(int group) const { return m_groups[size_t(group)].count; }
    // How many posts the days before `group` hold.
    int postsBefore(int group) const { return m_groups[size_t(group)].before; }
    // The place in the reply of the group's post `k`, in the reply's order.
    int post(int group, int k) const;

private:
    struct Group {
        const char *key; // in the reply, or in m_decoded
        int keyLength;
        int first; // the reply's place of its first post while the days came in order
        int count;
        int before;
    };
    // The day key of post `post` as bytes that are equal when the keys are: the reply's own
    // when they are plain ASCII (the ISO dates the service writes), else kept in m_decoded.
    std::string_view keyOf(int post, const std::optional<QByteArrayView> &raw);
    static bool isWide(const Group &g);
    static QString textOf(const Group &g);

    api::JsonRows m_posts; // holds the bytes the keys are read from
    QList<QByteArray> m_decoded;
    std::vector<Group> m_groups;
    // By day, the places of the posts when the days did not come in order; else empty, and a
    // day's posts stand together in the reply.
    std::vector<int> m_order;
};

// POST "social/posts/{id}/{action}"; on success the posts and the counts reload.
QCoro::Task<> act(QString postId, QString action);

} // namespace social_screen

} // namespace qm
